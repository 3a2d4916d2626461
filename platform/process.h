#pragma once
#include <functional>
#include <string>
#include <vector>

// The front-process model. Two processes run: this program (creator code "vxmp") and the image
// host ("8BIM"). This program's windows and message boxes belong to "vxmp", the host's window to
// "8BIM"; the floating palettes belong to neither, so showing or clicking them never changes
// the front process. A desktop window shows which process it belongs to by the Qt property
// "vxm_process" on its top-level widget (the runtime's windows set it themselves).

namespace platform {

inline constexpr const char* kThisCreator = "vxmp";
inline constexpr const char* kHostCreator = "8BIM";

// The list of running processes and the front one. The desktop realisation is the default;
// tests put their own in place.
class ProcessService {
 public:
  virtual ~ProcessService() = default;
  // The creator codes of the running processes, in list order.
  virtual std::vector<std::string> Creators() = 0;
  // The position in Creators() of the front process; -1 when another program is in front.
  virtual int FrontIndex() = 0;
  // Brings the process at that position to the front.
  virtual void BringToFront(int index) = 0;
  // The creator code of the front process ("" when another program is in front). The palette
  // asks it every few milliseconds, so a realisation answers it without building the list.
  virtual std::string FrontCreator();

 protected:
  // A realisation calls this whenever the front process changes; the runtime tells its
  // observers and raises the application's Deactivate when this program lost the front.
  static void FrontChanged(const std::string& from, const std::string& to);
};
// Installs a realisation (nullptr restores the desktop's); returns the previous one.
ProcessService* SetProcessService(ProcessService* service);
ProcessService& Processes();

// Registers a process of the desktop realisation (the image host registers "8BIM" with the
// function that brings its window forward). "vxmp" is always there, first.
void RegisterProcess(const std::string& creator, std::function<void()> bringForward);
void UnregisterProcess(const std::string& creator);

// The creator code of the front process ("" when another program is in front).
std::string FrontProcessCreator();

// A cursor over the running processes, as the process walk of the program uses it.
class ProcessMBS {
 public:
  // Takes a fresh list and positions on its first process; false when none runs.
  bool GetFirstProcess();
  // Moves to the next process; false when there is none.
  bool GetNextProcess();
  // Positions on the front process. Asked again and again of one object, it allocates nothing
  // after the first time.
  void GetFrontProcess();
  // The current process's creator code ("" when positioned on none).
  const std::string& MacCreator() const;
  // Brings the current process to the front.
  void SetFrontProcessWithOptions(int options);

 private:
  // Positioned on the front process: the list position is found only when it is needed.
  void LeaveFront();
  std::vector<std::string> list_;
  int index_ = -1;
  bool onFront_ = false;
  std::string front_;
};

}  // namespace platform
