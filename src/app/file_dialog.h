#pragma once

// The open-file dialog of "Add Excel Files", as the handler drives it: properties set one by
// one, then ShowOpen, then FileName read back in the dialog's own form: one full path, or the
// folder followed by each chosen name, separated by NUL characters.

#include <string>

#include <QStringList>

class QWidget;

namespace orv::app {

// Explorer style, long names, multiple selection, read-only box ticked.
inline constexpr int kAddFilesFlags = 0x280201;
inline constexpr int kAllowMultiSelect = 0x200;

class OpenFileDialog {
 public:
  virtual ~OpenFileDialog() = default;
  // Shows the dialog modally; FileName holds the choice afterwards, or "" when cancelled.
  virtual void ShowOpen() = 0;

  std::string FileName;
  int Flags = 0;
  std::string DialogTitle;
  // "Description|pattern|" pairs.
  std::string Filter;
};

// The dialog's result form for the chosen paths, in the order chosen: "" for none, the path for
// one, and for several the folder of the first and each path's name, NUL-separated.
std::string DialogResultText(const QStringList& chosen);

// Qt's own file dialog (not the desktop's), so that it behaves alike on every desktop.
class QtOpenFileDialog final : public OpenFileDialog {
 public:
  explicit QtOpenFileDialog(QWidget* owner) : owner_(owner) {}
  void ShowOpen() override;

 private:
  QWidget* owner_;
};

}  // namespace orv::app
