// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (the edit fields' context menu, the standard buttons) in Japanese.
#pragma once

class QTranslator;

namespace zumbrelo {

// Installs Qt's Japanese translation (qtbase_ja) on the running application, whatever the
// locale says: every other text of the program is Japanese. The translator (owned by the
// application), or null when the translation is not installed.
QTranslator* LoadQtJapanese();

}  // namespace zumbrelo
