/*
 * A queue capped at kMaxJobs and guarded by a mutex passes jobs from any thread to one consumer,
 * with a wakeup signalled after each post.
 */
#include "mqtt_jobs.h"

namespace telvorin {

bool MqttJobs::post(Job job) {
    {
        std::lock_guard lock(m_lock);
        if (m_jobs.size() >= kMaxJobs) {
            m_dropped = true;
            return false;
        }
        m_jobs.push_back(std::move(job));
    }
    m_ready.signal();
    return true;
}

std::deque<MqttJobs::Job> MqttJobs::take(bool& dropped) {
    // Draining happens before the lock is taken, so a job posted after the swap signals again and
    // its wakeup is not lost.
    m_ready.drain();
    std::deque<Job> jobs;
    std::lock_guard lock(m_lock);
    jobs.swap(m_jobs);
    dropped = std::exchange(m_dropped, false);
    return jobs;
}

} // namespace telvorin
