#pragma once
// The object the injected script reaches over Qt WebChannel: the arguments of each call, and the
// page's word that it has attached. Small messages only; answers travel through the page scheme.
#include <QObject>
#include <QString>
#include <functional>

namespace tolvik::shell {

class PageLink : public QObject {
    Q_OBJECT
public:
    PageLink(std::function<void(qulonglong, const QString&, const QString&)> posted,
             std::function<void()> attached, std::function<void()> started, QObject* parent);

    // Call `id` of operation `op` with `args`, the JSON text of its argument list.
    Q_INVOKABLE void post(qulonglong id, const QString& op, const QString& args);
    // The page has called App.attach.
    Q_INVOKABLE void attached();
    // A new document of the page has begun: nothing of an earlier one is attached or pending.
    Q_INVOKABLE void started();

private:
    std::function<void(qulonglong, const QString&, const QString&)> posted_;
    std::function<void()> attached_;
    std::function<void()> started_;
};

}  // namespace tolvik::shell
