#pragma once
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace platform {
class EditField;
}

namespace host {
class ImageHost;
}

namespace harness {

// One word of a step line; `quoted` tells a "text" from a bare word.
struct Token {
  std::string text;
  bool quoted = false;
};

class Scenario;
using Step = std::function<void(Scenario&, const std::vector<Token>& args)>;

// Raised by a step that cannot do what it is asked; the run stops with the message logged.
struct StepError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs scenario files against the real program and the image host, and writes what happened,
// one line per event, to the log stream.
class Scenario {
 public:
  explicit Scenario(std::ostream& log);
  ~Scenario();

  // Runs every line of the file; 0 when all steps ran, 2 when a step failed.
  int RunFile(const std::string& path);
  void RunLine(const std::string& line);

  void Log(const std::string& line);
  host::ImageHost& Host() { return *host_; }
  // Expands $TMP and $HERE in a path argument.
  std::string Path(const std::string& text) const;
  const std::string& TempDir() const { return tempDir_; }
  // From now on the log writes `name` in place of `text` (a folder the program names anew in
  // every run), as it writes $TMP.
  void AddReplacement(const std::string& text, const std::string& name);

  // Steps are found by name; later parts of the program add their own.
  static void AddStep(const std::string& name, Step step);
  // Called after every later step of this run, in the order they were added (a step's state
  // looks at what the step changed).
  void AfterEachStep(std::function<void()> fn) { afterSteps_.push_back(std::move(fn)); }

  // State that steps keep for the length of one run: made on first use (T is built from the
  // scenario) and dropped, newest first, when the run ends, before its temporary folder goes.
  template <class T>
  T& State() {
    static const char key = 0;
    for (auto& [k, p] : states_)
      if (k == &key) return *static_cast<T*>(p.get());
    auto state = std::make_shared<T>(*this);
    states_.emplace_back(&key, state);
    return *state;
  }

 private:
  std::string Scrub(std::string line) const;

  std::ostream& log_;
  std::unique_ptr<host::ImageHost> host_;
  std::string tempDir_;
  std::string here_;
  std::vector<std::pair<std::string, std::string>> replacements_;
  int observer_ = 0;
  std::vector<std::pair<const void*, std::shared_ptr<void>>> states_;
  std::vector<std::function<void()>> afterSteps_;
};

std::vector<Token> Tokenize(const std::string& line);
// An edit field's text as the log shows it: quoted, but a password field's only as the number
// of its characters, so that no password reaches a log.
std::string LoggedText(const platform::EditField& field);
// A text as the log shows it: in quotes, with line ends, quotes and backslashes escaped.
std::string Quoted(const std::string& s);
// A script argument as a step writes it: a bare whole number is an integer, anything else text.
bool IsInteger(const Token& t, int* value = nullptr);
// A key's Mac virtual key code by the name the steps use (`command`, `escape`, `N`, `5`, ...).
int KeyCodeNamed(const std::string& name);

}  // namespace harness
