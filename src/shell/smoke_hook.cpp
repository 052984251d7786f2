/*
 * Reads the smoke test hook from the environment: the script file named by TOLVIK_SMOKE_TEST and
 * the picture path from TOLVIK_SMOKE_SHOT.
 */
#include "smoke_hook.h"

#include <QFile>
#include <QFileInfo>

#include "core/error.h"

namespace tolvik::shell {

std::optional<SmokeHook> SmokeHook::from_environment() {
    const QString path = qEnvironmentVariable("TOLVIK_SMOKE_TEST");
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        core::fail(core::kFileError, "cannot read the smoke test script " + path.toStdString());
    SmokeHook hook;
    hook.script = QString::fromUtf8(file.readAll());
    hook.shot = qEnvironmentVariable("TOLVIK_SMOKE_SHOT");
    return hook;
}

QString SmokeHook::dialog_shot() const {
    if (shot.isEmpty()) return {};
    const QFileInfo info(shot);
    // "/tmp/win.png" gives "/tmp/win-dialog.png"; "a.b.png" gives "a.b-dialog.png".
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-dialog.") + info.suffix();
}

}  // namespace tolvik::shell
