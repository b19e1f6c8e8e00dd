#include "automation/DBusExports.h"

#include "automation/ConnectionPoint.h"
#include "automation/DBusConnection.h"
#include "automation/DBusWire.h"

#include <QDBusServiceWatcher>
#include <QTimer>
#include <map>
#include <random>
#include <set>
#include <utility>

namespace win::automation::dbus {
namespace {

// 128 random bits: a peer cannot reach another peer's object by guessing its path.
QString unguessableName() {
    static std::random_device random;
    QString name;
    for (int i = 0; i < 4; ++i)
        name += QStringLiteral("%1").arg(static_cast<quint32>(random()), 8, 16, QLatin1Char('0'));
    return name;
}

class ExportTable {
public:
    static ExportTable& instance() {
        static ExportTable* table = new ExportTable(); // lives as long as the connection
        return *table;
    }

    QString exportFor(const DispatchPtr& object, const QString& peer) {
        auto known = paths_.find(object.get());
        QString path;
        if (known != paths_.end()) {
            path = known->second;
        } else {
            path = QStringLiteral("%1/%2").arg(kObjectsPath, unguessableName());
            entries_[path].object = object;
            paths_[object.get()] = path;
        }
        ++entries_[path].refs[peer];
        watch(peer);
        return path;
    }

    DispatchPtr findFor(const QString& path, const QString& peer) const {
        auto it = entries_.find(path);
        if (it == entries_.end() || !it->second.refs.count(peer))
            return nullptr;
        return it->second.object;
    }

    std::vector<QString> namesFor(const QString& peer) const {
        std::vector<QString> names;
        const QString prefix = QLatin1String(kObjectsPath) + '/';
        for (const auto& [path, entry] : entries_) {
            if (entry.refs.count(peer))
                names.push_back(path.mid(prefix.size()));
        }
        return names;
    }

    void release(const QString& path, const QString& peer) {
        auto it = entries_.find(path);
        if (it == entries_.end())
            return;
        auto ref = it->second.refs.find(peer);
        if (ref == it->second.refs.end())
            return;
        if (--ref->second == 0)
            it->second.refs.erase(ref);
        if (it->second.refs.empty())
            withdraw(it);
        if (!holdsAnything(peer))
            unwatch(peer);
    }

    void noteSink(const QString& path, const QString& peer, DWORD cookie) {
        auto it = entries_.find(path);
        if (it == entries_.end())
            return;
        it->second.sinks.emplace_back(peer, cookie);
        watch(peer);
    }

    void forgetSink(const QString& path, const QString& peer, DWORD cookie) {
        auto it = entries_.find(path);
        if (it != entries_.end())
            std::erase(it->second.sinks, std::pair<QString, DWORD>(peer, cookie));
        if (!holdsAnything(peer))
            unwatch(peer);
    }

    // Everything of a peer that has left (a crash included): its references, its sinks, and
    // the bus's watch on it.
    void peerGone(const QString& peer) {
        std::vector<QString> paths;
        for (auto& [path, entry] : entries_) {
            if (entry.refs.count(peer) || !entry.sinks.empty())
                paths.push_back(path);
        }
        for (const QString& path : paths) {
            auto it = entries_.find(path);
            if (it == entries_.end())
                continue;
            DispatchPtr object = it->second.object;
            std::vector<DWORD> cookies;
            auto& sinks = it->second.sinks;
            for (auto s = sinks.begin(); s != sinks.end();) {
                if (s->first == peer) {
                    cookies.push_back(s->second);
                    s = sinks.erase(s);
                } else {
                    ++s;
                }
            }
            it->second.refs.erase(peer);
            if (it->second.refs.empty())
                withdraw(it);
            for (DWORD cookie : cookies) {
                try {
                    if (auto* cp = object->connectionPoint())
                        cp->Unadvise(cookie);
                } catch (const ComError&) {
                }
            }
        }
        unwatch(peer);
    }

private:
    struct Entry {
        DispatchPtr object;
        std::map<QString, int> refs;                  // peer -> references
        std::vector<std::pair<QString, DWORD>> sinks; // peer, cookie of the sinks it connected
    };

    ExportTable() {
        watcher_.setConnection(bus());
        watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered,
                         [this](const QString& peer) { peerGone(peer); });
    }

    bool holdsAnything(const QString& peer) const {
        for (const auto& [path, entry] : entries_) {
            if (entry.refs.count(peer))
                return true;
            for (const auto& sink : entry.sinks) {
                if (sink.first == peer)
                    return true;
            }
        }
        return false;
    }

    // A watch is a match rule of ours on the bus, which allows only so many: it lasts as long
    // as the peer holds something of ours.
    void watch(const QString& peer) {
        if (!watched_.insert(peer).second)
            return;
        watcher_.addWatchedService(peer);
        // The peer may have gone before the watch was in place.
        QDBusMessage answer = askBus("NameHasOwner", peer);
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().value(0).toBool())
            QTimer::singleShot(0, [this, peer] { peerGone(peer); });
    }

    void unwatch(const QString& peer) {
        if (watched_.erase(peer))
            watcher_.removeWatchedService(peer);
    }

    void withdraw(std::map<QString, Entry>::iterator it) {
        // Destroying the object may call back into the table: take it out first.
        Entry gone = std::move(it->second);
        paths_.erase(gone.object.get());
        entries_.erase(it);
    }

    std::map<QString, Entry> entries_;
    std::map<const IDispatch*, QString> paths_;
    std::set<QString> watched_;
    QDBusServiceWatcher watcher_;
};

} // namespace

QString exportFor(const DispatchPtr& object, const QString& peer) {
    return ExportTable::instance().exportFor(object, peer);
}

void releaseExport(const QString& path, const QString& peer) {
    ExportTable::instance().release(path, peer);
}

DispatchPtr exportedObjectFor(const QString& path, const QString& peer) {
    return ExportTable::instance().findFor(path, peer);
}

std::vector<QString> exportedNamesFor(const QString& peer) {
    return ExportTable::instance().namesFor(peer);
}

void noteSink(const QString& path, const QString& peer, DWORD cookie) {
    ExportTable::instance().noteSink(path, peer, cookie);
}

void forgetSink(const QString& path, const QString& peer, DWORD cookie) {
    ExportTable::instance().forgetSink(path, peer, cookie);
}

void dropPeer(const QString& peer) {
    ExportTable::instance().peerGone(peer);
}

} // namespace win::automation::dbus
