// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/records/AboutBox.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "base/Texts.h"
#include "ui/desktop/AppIcon.h"
#include "ui/shared/Text.h"

namespace zumbrelo {

// The version follows its label directly, so any space between them has to come from the texts.
QString AboutText(const QString& version) {
  return QStringLiteral("Zumbrelo\n") + FromSjis(Sjis(Txt::AboutVersion)) + version +
         QStringLiteral("\n\n") + FromSjis(Sjis(Txt::AboutLicence)) + QLatin1Char('\n') +
         FromSjis(Sjis(Txt::AboutWarranty)) + QStringLiteral("\n\n") +
         FromSjis(Sjis(Txt::AboutSources));
}

void ShowAbout(QWidget* owner) {
  auto* box =
      new QMessageBox(QMessageBox::NoIcon, FromSjis(Sjis(Txt::AboutTitle)),
                      AboutText(QCoreApplication::applicationVersion()), QMessageBox::Ok, owner);
  box->setObjectName(QStringLiteral("AboutBox"));
  box->setIconPixmap(ApplicationIcon().pixmap(64, 64));
  // No pointer to the box is kept, so it frees itself on closing. Each call makes a new one.
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Set before show(), since a change of modality doesn't take effect on a visible window.
  box->setWindowModality(Qt::NonModal);
  box->show();
}

}  // namespace zumbrelo
