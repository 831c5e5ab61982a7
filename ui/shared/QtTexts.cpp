// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zumbrelo {

QTranslator* LoadQtJapanese() {
  // The application object must already exist, as it becomes the owner.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Deleted here, or the unused translator would live on until the application object is
    // destroyed.
    delete translator;
    return nullptr;
  }
  QCoreApplication::installTranslator(translator);
  return translator;
}

}  // namespace zumbrelo
