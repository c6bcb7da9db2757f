#include "app/SettingsLock.h"

#include "core/platform/FileSet.h"
#include "ui/common/MsgBox.h"
#include "ui/settings/SettingsStore.h"

#include <QDir>
#include <QLockFile>

namespace {

const QString kLockEnd = QStringLiteral(".lock");

/// "417（プロセス番号 1234）", or "417" when the holder is not known.
QString holder(qint64 pid) {
    return pid > 0 ? QStringLiteral("417（プロセス番号 %1）").arg(pid) : QStringLiteral("417");
}

} // namespace

SettingsLock::SettingsLock() = default;
SettingsLock::~SettingsLock() = default;

QString SettingsLock::lockPath(const QString& settingsFile) {
    return settingsFile + kLockEnd;
}

QString SettingsLock::question(const QString& settingsFile, qint64 pid) {
    return QStringLiteral("設定ファイル：") + QDir::toNativeSeparators(settingsFile) +
           QStringLiteral("\r\nこの設定ファイルは、ほかに起動している ") + holder(pid) +
           QStringLiteral("が使っています。両方で使うと、あとから終了した方が"
                          "先に終了した方の設定を上書きします。"
                          "\r\n\r\n設定を保存しないで起動しますか？"
                          "\r\n「はい」：設定を保存しないで起動します。"
                          "この実行で変えた設定は残りません。"
                          "\r\n「いいえ」：起動をやめます。");
}

QString SettingsLock::note(const QString& settingsFile, qint64 pid) {
    return QStringLiteral("設定ファイル ") + QDir::toNativeSeparators(settingsFile) +
           QStringLiteral(" は、ほかに起動している ") + holder(pid) +
           QStringLiteral("が使っています。この実行は設定を保存しません。");
}

SettingsLock::Start SettingsLock::take(const QString& settingsFile, Asking asking,
                                       std::FILE* noteTo) {
    if (settingsFile.isEmpty()) {
        return Start::Keeps;
    }
    auto lock = std::make_unique<QLockFile>(lockPath(settingsFile));
    // Only a run that has ended leaves a stale lock, however long a running
    // one has held its own.
    lock->setStaleLockTime(0);
    bool taken = false;
    {
        // The lock's few bytes meet a file-size limit as a failed write.
        const platform::FileSizeSignalIgnored quiet;
        taken = lock->tryLock(0);
    }
    if (taken) {
        if (asking == Asking::Operator) {
            m_lock = std::move(lock);
        }
        return Start::Keeps;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        return Start::Keeps; // no lock can be made there, so none to respect
    }
    qint64 pid = 0;
    QString host;
    QString program;
    lock->getLockInfo(&pid, &host, &program);
    if (asking == Asking::Nobody) {
        std::fputs((note(settingsFile, pid) + QLatin1Char('\n')).toUtf8().constData(), noteTo);
        std::fflush(noteTo);
    } else if (platform::MsgBox(question(settingsFile, pid),
                                platform::vbYesNo + platform::vbQuestion) != platform::vbYes) {
        return Start::End;
    }
    Settings::setKeepsSettings(false);
    return Start::WithoutSaving;
}
