#pragma once
// The workbench's Qt window: a thin view over the presenter. It draws the
// presenter's state, forwards the person's actions, runs what the worker
// posts on the window's thread and asks the questions in boxes.
#include <QMainWindow>
#include <memory>

#include "workbench/Workbench.h"
#include "workbench/qt/WorkbenchSettings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTabWidget;

namespace lpt::workbench {

class HexModel;

class WorkbenchWindow : public QMainWindow, public WorkbenchView {
 public:
  // settingsPath: where the settings are read and written back on close.
  explicit WorkbenchWindow(const QString& settingsPath, QWidget* parent = nullptr);
  ~WorkbenchWindow() override;

  Workbench& workbench() { return *workbench_; }
  // The command line's choices over the stored ones.
  void UsePart(const PartChoice& part);
  void UsePort(const PortSetting& port);
  bool OpenFile(const QString& path);
  // Closes as the person's close does (a running operation cancelled, the
  // socket powered down, the settings written back) but without asking about
  // unsaved edits: the program was told to end (a signal).
  void CloseForInterrupt();

  // For the tests and the screenshot script: the real widgets.
  QAction* action(Operation operation) const;
  QTableView* hexView() const { return hexView_; }
  HexModel* hexModel() const { return model_; }
  QComboBox* portKind() const { return portKind_; }
  QLineEdit* portDetail() const { return portDetail_; }
  QComboBox* partPicker() const { return part_; }
  QPlainTextEdit* logPane() const { return log_; }
  QPlainTextEdit* busPane() const { return bus_; }
  QLabel* statusLabel() const { return status_; }
  QTabWidget* panes() const { return panes_; }

  // WorkbenchView
  void Post(std::function<void()> task) override;
  void Changed(unsigned what) override;
  void ShowFailure(const std::string& message) override;
  UnsavedAnswer AskUnsaved(const std::string& question) override;
  bool Confirm(const std::string& question) override;
  std::string AskSavePath() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildToolBar();
  void BuildPickers();
  void BuildPanes();
  void SyncPickers();
  void SyncCursor();
  void ShowProgress();
  void FillRecentMenu();
  void TakePort();
  void TakeAdapter();
  void OpenAsked();
  void SaveAsAsked();
  void CompareAsked();
  void GoToAsked();
  void FillAsked();

  QString settingsPath_;
  bool closingForInterrupt_ = false;
  WorkbenchSettings settings_;
  std::unique_ptr<Workbench> workbench_;
  HexModel* model_ = nullptr;
  QTableView* hexView_ = nullptr;
  QComboBox* part_ = nullptr;
  QComboBox* portKind_ = nullptr;
  QLineEdit* portDetail_ = nullptr;
  QComboBox* adapter_ = nullptr;
  QComboBox* profile_ = nullptr;
  QComboBox* passes_ = nullptr;
  QComboBox* wordOrder_ = nullptr;
  QCheckBox* words_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QPlainTextEdit* bus_ = nullptr;
  QTabWidget* panes_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* cursorText_ = nullptr;
  QLabel* progressText_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QAction *open_ = nullptr, *save_ = nullptr, *saveAs_ = nullptr, *compare_ = nullptr;
  QAction *read_ = nullptr, *write_ = nullptr, *verify_ = nullptr, *erase_ = nullptr;
  QAction *detect_ = nullptr, *undo_ = nullptr, *redo_ = nullptr, *goTo_ = nullptr;
  QAction *fill_ = nullptr, *nextDifference_ = nullptr;
  size_t logShown_ = 0;
  bool syncing_ = false;
};

}  // namespace lpt::workbench
