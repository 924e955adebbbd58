/*
 * Serves one StatusNotifierItem on a bus connection. The adaptor answers the host's property reads
 * from the item's icon, tip and message, and turns the host's clicks into activated(). The first
 * show registers a service name and the object path; later shows only signal changes, and every
 * show hands the name to the watcher again. hide drops the object and the name, which makes the
 * watcher forget the item. Changes of the watcher's owner are reported as hostChanged, and a newly
 * registered host makes the item leave and return under a new name.
 */
#include "status_notifier_item.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QtEndian>
#include <unistd.h>

namespace telvorin {

// The interface's icon image: ARGB32 in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    // Holds width × height × 4 bytes, one 32-bit pixel each, as filled by pixmapsOf.
    QByteArray bytes;
};
using SniPixmaps = QList<SniPixmap>;
// The fields are in the order the marshalling operators below write them, so the order here fixes
// the wire layout.
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

} // namespace telvorin

// These declarations let the types be registered with qDBusRegisterMetaType and used as the
// adaptor's property types.
Q_DECLARE_METATYPE(telvorin::SniPixmap)
Q_DECLARE_METATYPE(telvorin::SniToolTip)

namespace telvorin {

// Writes the pixmap as the structure (iiay); the reading operator must take the same fields in the
// same order.
QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

// Writes the tool tip as (sa(iiay)ss), with the pixmap list nested inside it.
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip) {
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip) {
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

namespace {

const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

// Renders the icon at six sizes. A size that gives a null image is skipped, so the list may be
// empty; at size 16 the byte array holds 16 × 16 × 4 = 1024 bytes.
SniPixmaps pixmapsOf(const QIcon& icon) {
    SniPixmaps pixmaps;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        // Because the aspect ratio is kept, a wide icon asked for at 16 may come out 16 × 8. The
        // image's own width and height are therefore stored, not the requested size.
        const QImage image = icon.pixmap(QSize(size, size))
                                 .toImage()
                                 .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        SniPixmap pixmap{image.width(), image.height(), {}};
        pixmap.bytes.resize(qsizetype(image.width()) * image.height() * 4);
        // Format_ARGB32 holds each pixel as a native quint32 0xAARRGGBB, and qToBigEndian stores
        // alpha first in memory.
        auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps << pixmap;
    }
    return pixmaps;
}

// Combines the process id with a counter shared by every item in the process, so each serve after
// a host registration takes a name not used before. In process 4242, the second name ends in
// -4242-2.
QString newServiceName() {
    static int instance = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++instance);
}

} // namespace

// What the host sees of the item.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconName READ IconName)
    Q_PROPERTY(telvorin::SniPixmaps IconPixmap READ IconPixmap)
    Q_PROPERTY(telvorin::SniToolTip ToolTip READ ToolTip)
    // No menu: the icon's clicks show the window, which has everything.
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
public:
    // The adaptor is a child of the item, so findChild reaches it and registerObject with
    // ExportAdaptors exports it.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item)
        : QDBusAbstractAdaptor(item), m_item(item) {}

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const { return QStringLiteral("velmar"); }
    QString Title() const { return m_item->tip(); }
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString IconName() const { return {}; }
    SniPixmaps IconPixmap() const { return pixmapsOf(m_item->icon()); }
    // Once a message is set, the tip shows the message title and text; before that, it shows the
    // icon's tip as its title.
    SniToolTip ToolTip() const {
        if (m_item->message().isEmpty())
            return {{}, {}, m_item->tip(), {}};
        return {{}, {}, m_item->messageTitle(), m_item->message()};
    }
    bool ItemIsMenu() const { return false; }

public slots:
    // The host's coordinates are ignored, and each kind of click maps to a QSystemTrayIcon reason.
    void Activate(int, int) { emit m_item->activated(QSystemTrayIcon::Trigger); }
    void SecondaryActivate(int, int) { emit m_item->activated(QSystemTrayIcon::MiddleClick); }
    void ContextMenu(int, int) { emit m_item->activated(QSystemTrayIcon::Context); }
    void Scroll(int, const QString&) {}

signals:
    // show and setMessage emit these signals so that the host reads the properties again.
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem* m_item;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QObject* owner)
    : QObject(owner), m_bus(std::move(bus)),
      m_watcher(new QDBusServiceWatcher(QString::fromLatin1(kWatcherService), m_bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this)) {
    // The types are registered before the adaptor exists, so property reads of these types can be
    // marshalled.
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
    m_service = newServiceName();
    new StatusNotifierItemAdaptor(this);
    // Connects the host-registered signal to hostRegistered.
    m_bus.connect(QString::fromLatin1(kWatcherService), kWatcherPath,
                  QString::fromLatin1(kWatcherService),
                  QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    // A watcher started anew has forgotten every item: the owner changes, the name stays.
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // An empty new owner means the watcher left the bus.
                emit hostChanged(!newOwner.isEmpty());
            });
}

StatusNotifierItem::~StatusNotifierItem() {
    hide();
}

bool StatusNotifierItem::hostAvailable() const {
    return m_bus.isConnected() &&
           m_bus.interface()->isServiceRegistered(QString::fromLatin1(kWatcherService));
}

// The icon and tip are stored before any signal goes out, so the host reads the new values when it
// asks again.
bool StatusNotifierItem::show(const QIcon& icon, const QString& tip) {
    if (!hostAvailable())
        return false;
    m_icon = icon;
    m_tip = tip;
    if (!m_served) {
        if (!serve())
            return false;
    } else {
        auto* adaptor = findChild<StatusNotifierItemAdaptor*>();
        emit adaptor->NewIcon();
        emit adaptor->NewToolTip();
        emit adaptor->NewTitle();
    }
    registerWithWatcher();
    m_shown = true;
    return true;
}

// If the name is taken but the object fails to register, the name is released again, and serve
// returns false.
bool StatusNotifierItem::serve() {
    m_served = m_bus.registerService(m_service) &&
               m_bus.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors);
    if (!m_served)
        m_bus.unregisterService(m_service);
    return m_served;
}

void StatusNotifierItem::hostRegistered() {
    // Only an item being served is announced again, so a hidden item stays hidden.
    if (!m_served)
        return;
    // A host that starts beside its watcher may miss the item's registration, which went
    // to the watcher alone (waybar's does, now and then): the item leaves and comes again,
    // which every host hears of.
    hide();
    // Under a new name: to a host that knew it, it is another item.
    m_service = newServiceName();
    if (serve()) {
        registerWithWatcher();
        m_shown = true;
    }
}

// The call is sent asynchronously, so show does not wait for the watcher, and its reply is not
// checked.
void StatusNotifierItem::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kWatcherService), kWatcherPath, QString::fromLatin1(kWatcherService),
        QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    m_bus.asyncCall(call);
}

void StatusNotifierItem::setMessage(const QString& title, const QString& text) {
    m_messageTitle = title;
    m_message = text;
    // While the item is not served, the texts are only stored, and the host reads them after the
    // next serve.
    if (m_served)
        emit findChild<StatusNotifierItemAdaptor*>()->NewToolTip();
}

void StatusNotifierItem::hide() {
    // m_shown is cleared even when nothing is being served.
    m_shown = false;
    if (!m_served)
        return;
    // The watcher drops the item when its name goes.
    m_bus.unregisterObject(kItemPath);
    m_bus.unregisterService(m_service);
    m_served = false;
}

} // namespace telvorin

#include "status_notifier_item.moc"
