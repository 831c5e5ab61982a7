#pragma once

#include <cstdint>

#include <QDialog>

namespace zumbrelo {

class TForm1;

// The modal settings dialog with its sliding cover over the start time.
class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(TForm1* owner);
  ~TForm2() override;
};

extern TForm2* Form2;
// 0 while the cover opens, 1 while it closes, 2 when no animation runs.
extern std::uint8_t CoverState;

}  // namespace zumbrelo
