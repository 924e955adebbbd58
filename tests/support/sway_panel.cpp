/*
 * Starts the panel and notification programs of a sway desktop for tests, each with a
 * configuration file written into the given folder, and adds helpers to read the screen and drive
 * the pointer. Waybar and Mako write their file and then start their program as a Process that the
 * object holds. Mako reads what it shows by running makoctl and parsing its JSON. drawnBox finds
 * the box of the non-background pixels of an image, and movePointer and click send seat commands
 * through PrivateSway.
 */
#include "sway_panel.h"

#include "scoped_env.h"

#include <QColor>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <fstream>

namespace telvorin::test {
namespace {

// QStandardPaths::findExecutable searches PATH and gives an empty string when nothing is found, so
// the result is then empty too.
std::string executable(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

// Output of a short-lived command, once it has ended.
std::string outputOf(const char* program, std::vector<std::string> args) {
    // The call waits for the command to end before its output is taken.
    Process command(executable(program), std::move(args), true);
    command.wait();
    return command.output();
}

} // namespace

Waybar::Waybar(const std::string& folder) {
    const std::string config = folder + "/waybar.json";
    const std::string style = folder + "/waybar.css";
    // Each temporary ofstream is flushed and closed at the end of its statement, so both files are
    // complete before waybar starts. With kHeight 30 and kIconSize 24 the JSON reads {"layer":
    // "top", "position": "top", "height": 30, "modules-right": ["tray"], "tray": {"icon-size":
    // 24}}.
    std::ofstream(config) << R"({"layer": "top", "position": "top", "height": )" << kHeight
                          << R"(, "modules-right": ["tray"], "tray": {"icon-size": )" << kIconSize
                          << "}}";
    // Hover tips would cover what a test looks for around the icon.
    std::ofstream(style) << "* { font-family: sans-serif; font-size: 12px; }\n"
                         << "window#waybar { background: "
                         << QColor(kBackground).name().toStdString() << "; }\n"
                         << "tooltip { opacity: 0; }\n";
    // GTK without the accessibility bus and dconf, which the test's bus does not serve.
    ScopedEnv noAtBridge("NO_AT_BRIDGE", "1");
    // These guards are declared before the Process below, so they are in force when waybar is
    // started.
    ScopedEnv noA11y("GTK_A11Y", "none");
    ScopedEnv memory("GSETTINGS_BACKEND", "memory");
    m_process = std::make_unique<Process>(
        executable("waybar"), std::vector<std::string>{"-c", config, "-s", style}, true, true);
}

Mako::Mako(const std::string& folder) {
    const std::string config = folder + "/mako.conf";
    // Nothing from the machine's configuration; a notification stays until it is taken down.
    const std::string black = QColor(kBackground).name().toStdString();
    // kBackground 0xff000000 gives the name "#000000", used for both the background and the text.
    // default-timeout=0 with ignore-timeout=1 keeps a notification up until it is removed, and
    // icons are capped at kLargestIcon, 64.
    std::ofstream(config) << "default-timeout=0\nignore-timeout=1\n"
                          << "background-color=" << black << "\ntext-color=" << black
                          << "\nborder-size=0\nmax-icon-size=" << kLargestIcon << "\n";
    m_process = std::make_unique<Process>(executable("mako"),
                                          std::vector<std::string>{"-c", config}, true, true);
}

// makoctl's top-level object holds under "data" an array of groups, and each group is an array of
// notifications. Each field is unwrapped to its "data" member, so {"summary": {"type": "s",
// "data": "Hi"}} becomes {"summary": "Hi"}. Output that is not valid JSON gives an empty object
// and so an empty array.
QJsonArray Mako::notifications() const {
    // Each field comes as {"type": ..., "data": ...}.
    const QJsonDocument listed =
        QJsonDocument::fromJson(QByteArray::fromStdString(outputOf("makoctl", {"list"})));
    QJsonArray found;
    for (const auto& group : listed.object().value(QStringLiteral("data")).toArray()) {
        for (const auto& notification : group.toArray()) {
            QJsonObject fields;
            const QJsonObject typed = notification.toObject();
            for (auto field = typed.begin(); field != typed.end(); ++field)
                fields.insert(field.key(), field.value().toObject().value(QStringLiteral("data")));
            found.append(fields);
        }
    }
    return found;
}

// Success means wait() gave 0 for makoctl invoke.
bool Mako::invokeDefault() const {
    Process invoke(executable("makoctl"), {"invoke"});
    return invoke.wait() == 0;
}

// Uniting 1×1 rectangles grows the bounding box. Pixels at (3,2) and (5,7) give QRect(3,2,3,6). A
// default QRect is null, so an image made only of background pixels gives an empty box. pixel()
// includes alpha, so each background must be a full ARGB value such as 0xff000000.
QRect drawnBox(const QImage& image, std::initializer_list<QRgb> backgrounds) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (std::ranges::find(backgrounds, image.pixel(x, y)) == backgrounds.end())
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool movePointer(const PrivateSway& sway, const QPoint& place) {
    // For the place (100,15) the command is "seat seat0 cursor set 100 15".
    return sway.command("seat seat0 cursor set " + std::to_string(place.x()) + " " +
                        std::to_string(place.y()));
}

bool click(const PrivateSway& sway, const std::string& button) {
    // && sends the release only when the press command succeeded.
    return sway.command("seat seat0 cursor press " + button) &&
           sway.command("seat seat0 cursor release " + button);
}

} // namespace telvorin::test
