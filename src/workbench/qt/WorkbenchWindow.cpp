#include "workbench/qt/WorkbenchWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "formats/ImageFormats.h"
#include "workbench/qt/HexModel.h"

namespace lpt::workbench {

namespace {

constexpr const char* kCaption = "lpt-eeprom workbench";

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The file boxes' choices, "Images (*.bin *.hex ...);;Binary (*.bin);;...".
QString FileFilters() {
  QStringList filters;
  for (const FileFilter& filter : ImageFileFilters()) {
    QStringList patterns;
    for (const std::string& pattern : filter.patterns) patterns << Q(pattern);
    filters << Q(filter.name) + " (" + patterns.join(' ') + ")";
  }
  filters << "All files (*)";
  return filters.join(";;");
}

const char* PortHint(PortSetting::Kind kind) {
  switch (kind) {
    case PortSetting::Kind::Auto:
      return "";
    case PortSetting::Kind::Direct:
      return "base, 0x378 if empty";
    case PortSetting::Kind::Ppdev:
      return "device, /dev/parport0 if empty";
    case PortSetting::Kind::Sim:
      return "chip and keys, e.g. 25640,image=chip.bin";
  }
  return "";
}

}  // namespace

WorkbenchWindow::WorkbenchWindow(const QString& settingsPath, QWidget* parent)
    : QMainWindow(parent), settingsPath_(settingsPath) {
  settings_ = LoadSettings(settingsPath_);
  workbench_ = std::make_unique<Workbench>(*this);
  BuildToolBar();
  BuildPickers();
  BuildPanes();
  setAcceptDrops(true);

  workbench_->ChoosePart(RowOf(workbench_->parts(), settings_.part));
  workbench_->SetPort(settings_.port);
  workbench_->SetProfile(settings_.profile);
  workbench_->SetAdapter(settings_.adapter);
  resize(settings_.size);
  FillRecentMenu();
  Changed(kChangedAll);
}

WorkbenchWindow::~WorkbenchWindow() {
  // The worker posts to this window: it must be gone first; and the table
  // must not read the presenter once it is gone.
  workbench_->Shutdown();
  hexView_->setModel(nullptr);
}

void WorkbenchWindow::BuildToolBar() {
  QToolBar* tools = addToolBar("Tools");
  tools->setObjectName("tools");
  tools->setMovable(false);
  tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  QStyle* look = style();
  auto add = [&](QStyle::StandardPixmap icon, const QString& text, const QKeySequence& keys,
                 auto handler) {
    QAction* action = tools->addAction(look->standardIcon(icon), text);
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  open_ = add(QStyle::SP_DialogOpenButton, "Open", QKeySequence::Open, [this] { OpenAsked(); });
  recentMenu_ = new QMenu(this);
  open_->setMenu(recentMenu_);
  if (auto* button = qobject_cast<QToolButton*>(tools->widgetForAction(open_))) {
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
  save_ =
      add(QStyle::SP_DialogSaveButton, "Save", QKeySequence::Save, [this] { workbench_->Save(); });
  saveAs_ = new QAction("Save as...", this);
  saveAs_->setShortcut(QKeySequence::SaveAs);
  connect(saveAs_, &QAction::triggered, this, [this] { SaveAsAsked(); });
  addAction(saveAs_);
  tools->addSeparator();
  read_ = add(QStyle::SP_ArrowDown, "Read", QKeySequence(Qt::Key_F5),
              [this] { workbench_->Start(Operation::Read); });
  write_ = add(QStyle::SP_ArrowUp, "Write", QKeySequence(Qt::Key_F6),
               [this] { workbench_->Start(Operation::Write); });
  verify_ = add(QStyle::SP_DialogApplyButton, "Verify", QKeySequence(Qt::Key_F7),
                [this] { workbench_->Start(Operation::Verify); });
  erase_ = add(QStyle::SP_TrashIcon, "Erase", QKeySequence(),
               [this] { workbench_->Start(Operation::Erase); });
  detect_ = add(QStyle::SP_FileDialogContentsView, "Detect", QKeySequence(),
                [this] { workbench_->Start(Operation::Detect); });
  detect_->setToolTip("Tell what the socket holds and choose that part (reads only)");
  tools->addSeparator();
  undo_ = add(QStyle::SP_ArrowBack, "Undo", QKeySequence::Undo, [this] { workbench_->Undo(); });
  redo_ = add(QStyle::SP_ArrowForward, "Redo", QKeySequence::Redo, [this] { workbench_->Redo(); });
  goTo_ = add(QStyle::SP_FileDialogDetailedView, "Go to", QKeySequence(Qt::CTRL | Qt::Key_G),
              [this] { GoToAsked(); });
  fill_ = add(QStyle::SP_FileDialogListView, "Fill", QKeySequence(Qt::CTRL | Qt::Key_L),
              [this] { FillAsked(); });
  compare_ = add(QStyle::SP_FileDialogStart, "Compare", QKeySequence(), [this] { CompareAsked(); });
  nextDifference_ = add(QStyle::SP_MediaSeekForward, "Next diff", QKeySequence(Qt::Key_F8), [this] {
    if (!workbench_->NextDifference()) statusBar()->showMessage("No byte differs", 3000);
  });
}

void WorkbenchWindow::BuildPickers() {
  addToolBarBreak();
  QToolBar* pickers = addToolBar("Part and port");
  pickers->setObjectName("pickers");
  pickers->setMovable(false);

  pickers->addWidget(new QLabel(" Part "));
  part_ = new QComboBox;
  part_->setEditable(true);
  part_->setInsertPolicy(QComboBox::NoInsert);
  for (const PartRow& row : workbench_->parts()) part_->addItem(Q(row.label));
  part_->completer()->setFilterMode(Qt::MatchContains);
  part_->completer()->setCompletionMode(QCompleter::PopupCompletion);
  part_->setMinimumContentsLength(20);
  part_->setToolTip("Type to search: a part number, the other number, x8 or x16");
  connect(part_, &QComboBox::activated, this, [this](int row) {
    if (row >= 0 && !workbench_->ChoosePart(static_cast<size_t>(row))) SyncPickers();
  });
  pickers->addWidget(part_);

  pickers->addWidget(new QLabel("  Port "));
  portKind_ = new QComboBox;
  portKind_->addItems({"auto", "direct", "ppdev", "simulated socket"});
  pickers->addWidget(portKind_);
  portDetail_ = new QLineEdit;
  portDetail_->setMinimumWidth(160);
  portDetail_->setMaximumWidth(280);
  pickers->addWidget(portDetail_);
  connect(portKind_, &QComboBox::activated, this, [this] { TakePort(); });
  connect(portDetail_, &QLineEdit::editingFinished, this, [this] { TakePort(); });

  pickers->addWidget(new QLabel("  Adapter "));
  adapter_ = new QComboBox;
  adapter_->setObjectName("adapter");
  adapter_->setEditable(true);
  adapter_->setInsertPolicy(QComboBox::NoInsert);
  for (const Adapter& adapter : BuiltInAdapters()) adapter_->addItem(Q(adapter.name));
  adapter_->setToolTip("The cable or socket: a built-in adapter, or a profile file's path");
  connect(adapter_, &QComboBox::activated, this, [this] { TakeAdapter(); });
  connect(adapter_->lineEdit(), &QLineEdit::editingFinished, this, [this] { TakeAdapter(); });
  pickers->addWidget(adapter_);

  pickers->addWidget(new QLabel("  Profile "));
  profile_ = new QComboBox;
  for (const std::string& profile : TimingProfiles()) profile_->addItem(Q(profile));
  connect(profile_, &QComboBox::activated, this,
          [this] { workbench_->SetProfile(profile_->currentText().toStdString()); });
  pickers->addWidget(profile_);

  pickers->addWidget(new QLabel("  Passes "));
  passes_ = new QComboBox;
  passes_->setToolTip("A read reads the chip this often and marks the bytes that read differently");
  for (uint32_t count = 1; count <= Workbench::kMostPasses; ++count) {
    passes_->addItem(QString::number(count));
  }
  connect(passes_, &QComboBox::activated, this,
          [this](int index) { workbench_->SetPasses(static_cast<uint32_t>(index) + 1); });
  pickers->addWidget(passes_);

  pickers->addWidget(new QLabel("  "));
  words_ = new QCheckBox("Words");
  words_->setToolTip("16-bit parts: eight words a row");
  pickers->addWidget(words_);
  wordOrder_ = new QComboBox;
  wordOrder_->addItems({"files low byte first", "files high byte first"});
  wordOrder_->setToolTip("How image files hold each 16-bit word");
  pickers->addWidget(wordOrder_);
  connect(words_, &QCheckBox::toggled, this, [this](bool on) {
    model_->SetWords(on);
    hexView_->resizeColumnsToContents();
    SyncCursor();
  });
  connect(wordOrder_, &QComboBox::activated, this,
          [this](int order) { workbench_->SetBigEndianWords(order == 1); });
}

void WorkbenchWindow::BuildPanes() {
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  model_ = new HexModel(*workbench_, this);
  hexView_ = new QTableView;
  hexView_->setModel(model_);
  hexView_->setFont(fixed);
  hexView_->verticalHeader()->setFont(fixed);
  hexView_->horizontalHeader()->setFont(fixed);
  hexView_->verticalHeader()->setDefaultSectionSize(hexView_->fontMetrics().height() + 4);
  hexView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  hexView_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  hexView_->horizontalHeader()->setStretchLastSection(true);
  hexView_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  hexView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  hexView_->setShowGrid(false);
  hexView_->installEventFilter(this);
  connect(hexView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (syncing_) return;
    const QModelIndexList cells = hexView_->selectionModel()->selectedIndexes();
    uint32_t first = UINT32_MAX, last = 0;
    for (const QModelIndex& cell : cells) {
      if (cell.column() == model_->textColumn()) continue;
      const uint32_t at = model_->AddressOf(cell);
      first = std::min(first, at);
      last = std::max(last, at + (model_->words() ? 1u : 0u));
    }
    if (first == UINT32_MAX) return;
    syncing_ = true;
    if (last > first + (model_->words() ? 1u : 0u)) {
      workbench_->Select(first, last - first + 1);
    } else {
      workbench_->MoveCursor(model_->AddressOf(hexView_->currentIndex()));
    }
    syncing_ = false;
  });
  connect(hexView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (syncing_ || !current.isValid() || current.column() == model_->textColumn()) return;
            if (hexView_->selectionModel()->selectedIndexes().size() > 1) return;
            syncing_ = true;
            workbench_->MoveCursor(model_->AddressOf(current));
            syncing_ = false;
          });

  log_ = new QPlainTextEdit;
  log_->setReadOnly(true);
  log_->setFont(fixed);
  bus_ = new QPlainTextEdit;
  bus_->setReadOnly(true);
  bus_->setFont(fixed);
  bus_->setPlaceholderText("The simulated socket's frames of the last operation appear here.");
  panes_ = new QTabWidget;
  panes_->addTab(log_, "Log");
  panes_->addTab(bus_, "Bus");

  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(hexView_);
  split->addWidget(panes_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  setCentralWidget(split);

  status_ = new QLabel;
  statusBar()->addWidget(status_, 1);
  cursorText_ = new QLabel;
  cursorText_->setFont(fixed);
  statusBar()->addWidget(cursorText_);
  progressText_ = new QLabel;
  progress_ = new QProgressBar;
  progress_->setMaximumWidth(220);
  progress_->setTextVisible(false);
  cancel_ = new QPushButton("Cancel");
  cancel_->setToolTip("Stop between chunks; the socket is powered down");
  connect(cancel_, &QPushButton::clicked, this, [this] {
    workbench_->Cancel();
    progressText_->setText("cancelling...");
  });
  statusBar()->addPermanentWidget(progressText_);
  statusBar()->addPermanentWidget(progress_);
  statusBar()->addPermanentWidget(cancel_);
}

void WorkbenchWindow::UsePart(const PartChoice& part) {
  const size_t row = RowOf(workbench_->parts(), part);
  if (row < workbench_->parts().size()) workbench_->ChoosePart(row);
}

void WorkbenchWindow::UsePort(const PortSetting& port) {
  workbench_->SetPort(port);
}

bool WorkbenchWindow::OpenFile(const QString& path) {
  if (!workbench_->Open(path.toStdString())) return false;
  AddRecent(settings_, path);
  FillRecentMenu();
  return true;
}

QAction* WorkbenchWindow::action(Operation operation) const {
  switch (operation) {
    case Operation::Read:
      return read_;
    case Operation::Write:
      return write_;
    case Operation::Verify:
      return verify_;
    case Operation::Erase:
      return erase_;
    case Operation::Detect:
      return detect_;
  }
  return nullptr;
}

void WorkbenchWindow::TakePort() {
  const auto kind = static_cast<PortSetting::Kind>(portKind_->currentIndex());
  workbench_->SetPort({kind, portDetail_->text().trimmed().toStdString()});
}

void WorkbenchWindow::TakeAdapter() {
  workbench_->SetAdapter(adapter_->currentText().trimmed().toStdString());
}

void WorkbenchWindow::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(
      this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

void WorkbenchWindow::Changed(unsigned what) {
  if (model_ == nullptr) return;  // still being built
  if (what & kChangedBuffer) {
    model_->Refresh();
    SyncCursor();
    cursorText_->setText(Q(workbench_->CursorText()));
  }
  if (what & kChangedLog) {
    const std::vector<LogLine>& lines = workbench_->log();
    for (; logShown_ < lines.size(); ++logShown_) {
      const LogLine& line = lines[logShown_];
      const QString text = Q(line.text).toHtmlEscaped();
      log_->appendHtml(line.failure ? "<span style='color:#b00000'>" + text + "</span>" : text);
    }
  }
  if (what & kChangedBus) {
    QString text;
    for (const BusRow& line : workbench_->bus()) {
      text += QString("%1  %2\n").arg(Q(BusTime(line.ns)), 14).arg(Q(line.text));
    }
    bus_->setPlainText(text);
  }
  if (what & kChangedProgress) ShowProgress();
  if (what & kChangedState) {
    const bool busy = workbench_->Busy();
    setWindowTitle(Q(workbench_->Title()));
    status_->setText(Q(workbench_->StatusText()));
    for (QAction* port : {read_, write_, verify_, erase_, detect_, open_, compare_})
      port->setEnabled(!busy);
    for (QWidget* picker : std::initializer_list<QWidget*>{part_, portKind_, portDetail_, adapter_,
                                                           profile_, passes_}) {
      picker->setEnabled(!busy);
    }
    undo_->setEnabled(!busy && workbench_->buffer().CanUndo());
    redo_->setEnabled(!busy && workbench_->buffer().CanRedo());
    fill_->setEnabled(!busy);
    SyncPickers();
    ShowProgress();
  }
}

void WorkbenchWindow::SyncPickers() {
  syncing_ = true;
  part_->setCurrentIndex(static_cast<int>(workbench_->partRow()));
  const PortSetting& port = workbench_->port();
  portKind_->setCurrentIndex(static_cast<int>(port.kind));
  if (!portDetail_->hasFocus()) portDetail_->setText(Q(port.detail));
  portDetail_->setPlaceholderText(PortHint(port.kind));
  portDetail_->setVisible(port.kind != PortSetting::Kind::Auto);
  profile_->setCurrentText(Q(workbench_->profile()));
  if (!adapter_->lineEdit()->hasFocus()) adapter_->setCurrentText(Q(workbench_->adapter()));
  passes_->setCurrentIndex(static_cast<int>(workbench_->passes()) - 1);
  const bool sixteen = workbench_->plan().wordBits == 16;
  words_->setEnabled(sixteen);
  wordOrder_->setEnabled(sixteen);
  wordOrder_->setCurrentIndex(workbench_->bigEndianWords() ? 1 : 0);
  if (!sixteen && words_->isChecked()) words_->setChecked(false);
  syncing_ = false;
}

void WorkbenchWindow::SyncCursor() {
  const QModelIndex want = model_->IndexOf(workbench_->cursor());
  if (hexView_->currentIndex() == want) return;
  syncing_ = true;
  hexView_->selectionModel()->setCurrentIndex(want, QItemSelectionModel::NoUpdate);
  hexView_->scrollTo(want);
  syncing_ = false;
}

void WorkbenchWindow::ShowProgress() {
  const bool busy = workbench_->Busy();
  progress_->setVisible(busy);
  cancel_->setVisible(busy);
  progressText_->setVisible(busy);
  if (!busy) return;
  const ProgressState state = workbench_->progress();
  progress_->setRange(0, static_cast<int>(std::max<uint64_t>(state.total, 1)));
  progress_->setValue(static_cast<int>(state.done));
  if (!workbench_->buffer().size() || state.what.empty()) return;
  progressText_->setText(Q(state.what + ": " + ProgressText(state)));
}

void WorkbenchWindow::FillRecentMenu() {
  recentMenu_->clear();
  for (const QString& path : settings_.recent) {
    connect(recentMenu_->addAction(path), &QAction::triggered, this,
            [this, path] { OpenFile(path); });
  }
  recentMenu_->addSeparator();
  recentMenu_->addAction(saveAs_);
}

void WorkbenchWindow::ShowFailure(const std::string& message) {
  QMessageBox::warning(this, kCaption, Q(message));
}

UnsavedAnswer WorkbenchWindow::AskUnsaved(const std::string& question) {
  const auto answer = QMessageBox::question(
      this, kCaption, Q(question), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
      QMessageBox::Save);
  if (answer == QMessageBox::Save) return UnsavedAnswer::Save;
  if (answer == QMessageBox::Discard) return UnsavedAnswer::Discard;
  return UnsavedAnswer::Stay;
}

bool WorkbenchWindow::Confirm(const std::string& question) {
  return QMessageBox::question(this, kCaption, Q(question)) == QMessageBox::Yes;
}

std::string WorkbenchWindow::AskSavePath() {
  return QFileDialog::getSaveFileName(this, "Save the buffer", QString(), FileFilters())
      .toStdString();
}

void WorkbenchWindow::OpenAsked() {
  const QString path =
      QFileDialog::getOpenFileName(this, "Open an image", QString(), FileFilters());
  if (!path.isEmpty()) OpenFile(path);
}

void WorkbenchWindow::SaveAsAsked() {
  const QString path = Q(AskSavePath());
  if (!path.isEmpty() && workbench_->SaveAs(path.toStdString())) {
    AddRecent(settings_, path);
    FillRecentMenu();
  }
}

void WorkbenchWindow::CompareAsked() {
  const QString path =
      QFileDialog::getOpenFileName(this, "Compare the buffer with", QString(), FileFilters());
  if (!path.isEmpty()) workbench_->Compare(path.toStdString());
}

void WorkbenchWindow::GoToAsked() {
  bool ok = false;
  const QString address = QInputDialog::getText(
      this, kCaption, "Address (0x hex or decimal):", QLineEdit::Normal, "0x", &ok);
  if (ok) workbench_->GoTo(address.trimmed().toStdString());
}

void WorkbenchWindow::FillAsked() {
  bool ok = false;
  const Selection selection = workbench_->selection();
  const QString what =
      selection.count > 0
          ? QString("Fill %1 selected bytes with (0x hex or decimal):").arg(selection.count)
          : QString("Fill the byte at the cursor with:");
  const QString value = QInputDialog::getText(this, kCaption, what, QLineEdit::Normal, "0xFF", &ok);
  if (ok) workbench_->FillSelection(value.trimmed().toStdString());
}

bool WorkbenchWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hexView_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && text.size() == 1 && workbench_->TypeHexDigit(text[0].toLatin1(), model_->words()))
      return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void WorkbenchWindow::CloseForInterrupt() {
  closingForInterrupt_ = true;
  close();
}

void WorkbenchWindow::closeEvent(QCloseEvent* event) {
  if (!closingForInterrupt_ && !workbench_->MayClose()) {
    event->ignore();
    return;
  }
  // Closing during an operation cancels it; the socket is powered down.
  workbench_->Shutdown();
  settings_.part = workbench_->parts()[workbench_->partRow()].part;
  settings_.port = workbench_->port();
  settings_.profile = workbench_->profile();
  settings_.adapter = workbench_->adapter();
  settings_.size = size();
  SaveSettings(settingsPath_, settings_);
  event->accept();
}

void WorkbenchWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && event->mimeData()->urls().first().isLocalFile()) {
    event->acceptProposedAction();
  }
}

void WorkbenchWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  OpenFile(urls.first().toLocalFile());
}

}  // namespace lpt::workbench
