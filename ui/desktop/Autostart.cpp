// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/Autostart.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "rules/Autostart.h"
#include "settings/SettingsPlace.h"

namespace zumbrelo {
namespace {

// Turns file-name bytes, as the class keeps them, into the text Qt's file classes take; encodeName
// in ForThisCopy goes the other way.
QString Local(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// The desktop entry that the build installs.
std::string InstalledEntry() {
  // A path under ":/" is a Qt resource inside the program, so a copy that was never installed can
  // read it too.
  QFile file(QStringLiteral(":/zumbrelo/app.desktop"));
  if (!file.open(QIODevice::ReadOnly)) return std::string();
  return file.readAll().toStdString();
}

}  // namespace

Autostart::Autostart(std::string path, std::string executable, std::string settingsPath,
                     bool installed)
    : path_(std::move(path)),
      executable_(std::move(executable)),
      settingsPath_(std::move(settingsPath)),
      installed_(installed) {}

Autostart Autostart::ForThisCopy(const std::string& settingsPath) {
  // An unset variable becomes nullopt below, while one set to nothing is passed on as an empty
  // string, so AutostartPath can tell the two apart.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string home = QDir::homePath().toStdString();
  const std::string exe = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  // lstat does not follow links, so a link whose target is gone still counts as present.
  const bool installed = InstalledLayout(exe, [](const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
  });
  return Autostart(AutostartPath(xdg ? std::optional<std::string>(xdg) : std::nullopt, home,
                                 ZUMBRELO_APP_ID ".desktop"),
                   exe, settingsPath, installed);
}

bool Autostart::Active() const {
  if (path_.empty()) return false;
  QFile file(Local(path_));
  if (!file.open(QIODevice::ReadOnly)) return false;
  return AutostartActive(file.readAll().toStdString());
}

bool Autostart::Set(bool on, QString& error) const {
  const QString path = Local(path_);
  if (path.isEmpty()) {
    error = QStringLiteral("no configuration folder");
    return false;
  }
  if (!on) {
    // exists() follows links and is false for a dangling one, hence the second test: such a link
    // is removed too. An entry already gone counts as success, so switching off twice does no
    // harm.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
    QFile file(path);
    if (file.remove()) return true;
    error = path + QStringLiteral(": ") + file.errorString();
    return false;
  }
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) {
    error = folder + QStringLiteral(": cannot be created");
    return false;
  }
  // QSaveFile writes to a temporary file and puts it in place only at commit(), so a write that
  // fails halfway leaves an earlier entry as it was.
  QSaveFile file(path);
  const std::string text = AutostartEntry(InstalledEntry(), installed_, executable_, settingsPath_);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.commit()) {
    error = path + QStringLiteral(": ") + file.errorString();
    return false;
  }
  return true;
}

}  // namespace zumbrelo
