#include "app/block_prompt.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "app/cell_reference.h"

namespace orv::app {
namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// One worksheet as a grid of displayed texts, read from the host only for the cells in view.
class SheetModel final : public QAbstractTableModel {
 public:
  void SetSheet(host::Worksheet* sheet) {
    beginResetModel();
    sheet_ = sheet;
    rows_ = 50;
    columns_ = 26;
    try {
      const host::Range used = sheet->UsedRange();
      rows_ = std::max(rows_, used.Row() + used.RowCount() + 20);
      columns_ = std::max(columns_, used.Column() + used.ColumnCount() + 5);
    } catch (const std::exception&) {
      // An unreadable extent still shows an empty grid to mark in.
    }
    rows_ = std::min(rows_, host::Worksheet::kMaxRows);
    columns_ = std::min(columns_, host::Worksheet::kMaxColumns);
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : columns_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || sheet_ == nullptr) return {};
    try {
      return Q(sheet_->CellText(index.row() + 1, index.column() + 1));
    } catch (const std::exception&) {
      return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return orientation == Qt::Horizontal ? QVariant(Q(ColumnLetters(section + 1)))
                                         : QVariant(section + 1);
  }

 private:
  host::Worksheet* sheet_ = nullptr;
  int rows_ = 0;
  int columns_ = 0;
};

host::Worksheet* FindSheet(const std::vector<host::Worksheet*>& sheets, const std::string& name) {
  for (host::Worksheet* s : sheets) {
    if (Q(s->Name()).compare(Q(name), Qt::CaseInsensitive) == 0) return s;
  }
  return nullptr;
}

}  // namespace

void BlockPrompt::SetVisible(host::Application&, bool) {
  // The built-in host has no window of its own: the workbook is shown by the range prompt.
}

host::Range BlockPrompt::PromptForRange(host::Application& app, std::string_view prompt) {
  host::Workbooks& books = app.Workbooks();
  if (books.count() == 0) return host::Range();
  host::Workbook& book = books(books.count());
  const std::vector<host::Worksheet*> sheets = book.Worksheets();
  if (sheets.empty()) return host::Range();
  size_t current = 0;
  try {
    const host::Worksheet* active = &book.ActiveSheet();
    current = static_cast<size_t>(std::find(sheets.begin(), sheets.end(), active) - sheets.begin());
    if (current >= sheets.size()) current = 0;
  } catch (const std::exception&) {
    // The active tab is a chart: the prompt opens on the first worksheet.
  }

  QDialog dialog(owner_);
  dialog.setWindowTitle(QStringLiteral("Input"));
  dialog.resize(720, 480);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(Q(prompt) + QStringLiteral("  (%1)").arg(Q(book.FullName())), &dialog);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* reference = new QLineEdit(&dialog);
  layout->addWidget(reference);
  auto* grid = new QTableView(&dialog);
  SheetModel model;
  grid->setModel(&model);
  grid->horizontalHeader()->setDefaultSectionSize(80);
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->setWordWrap(false);
  layout->addWidget(grid, 1);
  auto* tabs = new QTabBar(&dialog);
  tabs->setExpanding(false);
  tabs->setShape(QTabBar::RoundedSouth);
  for (host::Worksheet* s : sheets) tabs->addTab(Q(s->Name()));
  layout->addWidget(tabs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);

  auto showSheet = [&](int index) {
    model.SetSheet(sheets[static_cast<size_t>(index)]);
    reference->clear();
  };
  showSheet(static_cast<int>(current));
  tabs->setCurrentIndex(static_cast<int>(current));
  QObject::connect(tabs, &QTabBar::currentChanged, &dialog, showSheet);
  QObject::connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, &dialog, [&] {
    const QModelIndexList picked = grid->selectionModel()->selectedIndexes();
    if (picked.isEmpty()) return;
    CellReference ref;
    ref.sheet = sheets[static_cast<size_t>(tabs->currentIndex())]->Name();
    ref.firstRow = ref.lastRow = picked.front().row() + 1;
    ref.firstColumn = ref.lastColumn = picked.front().column() + 1;
    for (const QModelIndex& i : picked) {
      ref.firstRow = std::min(ref.firstRow, i.row() + 1);
      ref.lastRow = std::max(ref.lastRow, i.row() + 1);
      ref.firstColumn = std::min(ref.firstColumn, i.column() + 1);
      ref.lastColumn = std::max(ref.lastColumn, i.column() + 1);
    }
    reference->setText(Q(FormatCellReference(ref)));
  });

  host::Range result;
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    const auto ref = ParseCellReference(reference->text().toStdString());
    host::Worksheet* sheet =
        ref ? (ref->sheet.empty() ? sheets[static_cast<size_t>(tabs->currentIndex())]
                                  : FindSheet(sheets, ref->sheet))
            : nullptr;
    if (sheet == nullptr) {
      QMessageBox::warning(&dialog, QStringLiteral("Input"),
                           QStringLiteral("The reference that you typed is not valid."));
      return;
    }
    result = host::Range(sheet, ref->firstRow, ref->firstColumn, ref->lastRow - ref->firstRow + 1,
                         ref->lastColumn - ref->firstColumn + 1);
    dialog.accept();
  });
  return dialog.exec() == QDialog::Accepted ? result : host::Range();
}

}  // namespace orv::app
