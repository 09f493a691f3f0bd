#pragma once
// A view of the tests' own for the workbench presenter: it runs posted tasks
// when asked (as a window's event loop would), records the boxes and the
// questions, and answers them as a test says. Simulated chips live in a
// fresh folder per test, in virtual time.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "hardware/SimPort.h"
#include "hardware/nthard.h"
#include "workbench/Workbench.h"

namespace lpt::workbench {

class TestView : public WorkbenchView {
 public:
  std::vector<std::string> boxes, questions, unsavedQuestions;
  UnsavedAnswer unsavedAnswer = UnsavedAnswer::Stay;
  bool confirmAnswer = true;
  std::string savePath;
  // Runs on the worker thread inside Post, as a person's click would land
  // while the operation runs.
  std::function<void()> duringPost;
  unsigned changes = 0;

  void Post(std::function<void()> task) override {
    if (duringPost) duringPost();
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_one();
  }
  void Changed(unsigned what) override { changes |= what; }
  void ShowFailure(const std::string& message) override { boxes.push_back(message); }
  UnsavedAnswer AskUnsaved(const std::string& question) override {
    unsavedQuestions.push_back(question);
    return unsavedAnswer;
  }
  bool Confirm(const std::string& question) override {
    questions.push_back(question);
    return confirmAnswer;
  }
  std::string AskSavePath() override { return savePath; }

  // Runs posted tasks until the operation has ended and nothing is left.
  void Settle(Workbench& workbench) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (tasks_.empty() && !workbench.Busy()) return;
        if (!posted_.wait_until(lock, limit, [&] { return !tasks_.empty(); })) {
          ADD_FAILURE() << "the operation did not end";
          return;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

class WorkbenchTest : public ::testing::Test {
 protected:
  WorkbenchTest() {
    folder_ = std::filesystem::temp_directory_path() /
              ("workbench-test-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder_);
  }
  ~WorkbenchTest() override {
    workbench.Shutdown();
    ResetPorts();
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  std::string File(const std::string& name) const { return (folder_ / name).string(); }
  static std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
  }
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // The part, and a simulated socket holding it with image as its memory.
  void UsePart(const PartChoice& part, const std::vector<uint8_t>& image,
               const std::string& keys = "") {
    ASSERT_TRUE(workbench.ChoosePart(RowOf(workbench.parts(), part)));
    WriteBytes(File("chip.bin"), image);
    workbench.SetPort(
        {PortSetting::Kind::Sim, part.chip + ",time=virtual,image=" + File("chip.bin") + keys});
  }
  void Run(Operation operation) {
    ASSERT_TRUE(workbench.Start(operation));
    view.Settle(workbench);
  }
  std::vector<uint8_t>& memory() { return ActiveSimPort()->socket().chip()->Memory(); }
  bool powered() { return ActiveSimPort()->socket().pins().vcc; }
  std::string lastLog() const { return workbench.log().empty() ? "" : workbench.log().back().text; }

  TestView view;
  Workbench workbench{view};

 private:
  std::filesystem::path folder_;
};

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace lpt::workbench
