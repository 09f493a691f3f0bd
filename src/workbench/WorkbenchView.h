#pragma once
// What the workbench presenter needs from a window: a way onto the window's
// thread, a redraw, boxes and questions. A Qt view and a Win32 view each
// implement it; the tests have one of their own.
#include <functional>
#include <string>

namespace lpt::workbench {

// What changed, so that a view redraws only that.
enum Change : unsigned {
  kChangedBuffer = 1,    // bytes, marks, cursor, selection
  kChangedProgress = 2,  // the progress of the running operation
  kChangedLog = 4,       // the log pane
  kChangedBus = 8,       // the Bus pane
  kChangedState = 16,    // title, status bar, busy, part, port, profile
  kChangedAll = 31,
};

enum class UnsavedAnswer { Save, Discard, Stay };

class WorkbenchView {
 public:
  virtual ~WorkbenchView() = default;
  // Runs task on the view's thread soon; called from the worker thread.
  virtual void Post(std::function<void()> task) = 0;
  // Redraw what changed from the presenter's state (view's thread).
  virtual void Changed(unsigned what) = 0;
  // A failure that ended an operation or a file command: a modal box.
  virtual void ShowFailure(const std::string& message) = 0;
  // The buffer has unsaved edits: save them, drop them, or stay.
  virtual UnsavedAnswer AskUnsaved(const std::string& question) = 0;
  // A change to a chip on a real port: true to go ahead.
  virtual bool Confirm(const std::string& question) = 0;
  // Where to save a buffer that has no file yet; empty to stay.
  virtual std::string AskSavePath() = 0;
};

}  // namespace lpt::workbench
