/*
 * Runs scenario files line by line: each line is split into tokens, the first names a step in a
 * process-wide table, and the rest are its arguments. A Scenario owns an image host, installs it
 * as the script engine and logs each script run through an observer, with machine-dependent paths
 * replaced by names. Steps report failure by throwing, which RunFile turns into an error line and
 * a result of 2. Hooks and per-scenario states that steps have added are torn down before the
 * host.
 */
#include "harness/scenario.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <fstream>

#include "harness/steps.h"
#include "host/image_host.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/script_runtime.h"
#include "platform/text.h"
#include "scripts/bridge.h"

namespace harness {

namespace {

// Built on first use and shared by all scenarios in the process, so a step can be registered at
// any time without regard to the order in which files are initialised.
std::map<std::string, Step>& Steps() {
  static std::map<std::string, Step> steps;
  return steps;
}

// Writes one run as, for example, `script 12 name: integer 3, string "a" -> "ok"`. A number
// without a known script gets "?", and an error takes the place of the answer.
std::string DescribeRun(const platform::ScriptRecord& rec) {
  const scripts::ScriptInfo* info = scripts::FindByNumber(rec.run.number);
  std::string line =
      "script " + platform::FormatInt(rec.run.number) + " " + (info ? info->name : "?") + ":";
  // A run without a parameter list and one with an empty list are told apart in the log, as the
  // run itself tells them apart.
  if (!rec.run.parameterised) {
    line += " no parameters";
  } else if (rec.run.args.empty()) {
    line += " parameterised, no parameters";
  } else {
    bool first = true;
    for (const platform::ScriptArg& a : rec.run.args) {
      line += first ? " " : ", ";
      first = false;
      line +=
          a.isInteger ? "integer " + platform::FormatInt(a.integer) : "string " + Quoted(a.text);
    }
  }
  if (rec.failed)
    line += " !! " + Quoted(rec.error);
  else if (rec.run.function)
    line += " -> " + Quoted(rec.answer);
  return line;
}

double ParseDouble(const std::string& s) {
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number: "1.5" passes, "1.5x" stops before its end and is refused.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) throw StepError("not a number: " + s);
  return v;
}

int ParseInt(const Token& t) {
  int v = 0;
  if (!IsInteger(t, &v)) throw StepError("not a whole number: " + t.text);
  return v;
}

// Options given as "key value" pairs after the positional words.
std::map<std::string, Token> Options(const std::vector<Token>& args, size_t from) {
  std::map<std::string, Token> out;
  // Takes words in twos from `from` on, so `720 486 name A` with 2 gives name = A. A repeated key
  // keeps its last value, and unknown keys are stored without complaint. Callers check the
  // positional words first, because the subtraction below is unsigned.
  for (size_t i = from; i + 1 < args.size(); i += 2) out[args[i].text] = args[i + 1];
  if ((args.size() - from) % 2 != 0) throw StepError("an option has no value");
  return out;
}

host::Document& FrontDocument(Scenario& s) {
  host::Document* d = s.Host().Front();
  if (!d) throw StepError("no document is open in the image host");
  return *d;
}

}  // namespace

void RegisterBuiltinSteps() {
  Scenario::AddStep("echo", [](Scenario& s, const std::vector<Token>& a) {
    std::string line;
    for (const Token& t : a) line += (line.empty() ? "" : " ") + t.text;
    s.Log(line);
  });
  // new-document WIDTH HEIGHT [aspect P] [name N] [path P]
  Scenario::AddStep("new-document", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() < 2) throw StepError("new-document needs a width and a height");
    auto opt = Options(a, 2);
    double aspect = opt.count("aspect") ? ParseDouble(opt["aspect"].text) : 1.0;
    host::Document& d = s.Host().NewDocument(ParseInt(a[0]), ParseInt(a[1]), aspect);
    if (opt.count("name")) d.name = opt["name"].text;
    // The path is merely recorded; no file is read or written here. Without a name option the part
    // after the last slash becomes the name, so "/x/a.tif" gives "a.tif"; with no slash, npos + 1
    // wraps to 0 and the whole path is used.
    if (opt.count("path")) {
      d.path = s.Path(opt["path"].text);
      if (!opt.count("name")) d.name = d.path.substr(d.path.find_last_of('/') + 1);
    }
    s.Log("host: new document " + d.name);
  });
  // add-layer NAME [text T] [set S]: a layer on top of the front document
  Scenario::AddStep("add-layer", [](Scenario& s, const std::vector<Token>& a) {
    if (a.empty()) throw StepError("add-layer needs a name");
    host::Document& d = FrontDocument(s);
    auto opt = Options(a, 1);
    host::Layer layer;
    layer.name = a[0].text;
    layer.pixels = host::Raster(d.width, d.height);
    if (opt.count("text")) {
      host::TextStyle style;
      style.text = opt["text"].text;
      layer.text = style;
    }
    if (opt.count("set")) layer.layerSet = opt["set"].text;
    d.layers.push_back(std::move(layer));
    // The layer just added is last in the list and becomes the active one: with three layers the
    // index is 2.
    d.activeLayer = static_cast<int>(d.layers.size()) - 1;
  });
  // add-alpha: an opaque alpha channel on the front document
  Scenario::AddStep("add-alpha", [](Scenario& s, const std::vector<Token>&) {
    host::Document& d = FrontDocument(s);
    d.alpha = host::Channel(d.width, d.height, 255);
  });
  Scenario::AddStep("open", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("open needs one path");
    std::string path = s.Path(a[0].text);
    host::Document* d = s.Host().Open(path);
    // A null result does not fail the step; it just adds no line here.
    if (d)
      s.Log("host: opened " + d->name + " " + platform::FormatInt(d->width) + " x " +
            platform::FormatInt(d->height));
  });
  // run NAME ARG...: runs a script through its wrapper
  Scenario::AddStep("run", [](Scenario& s, const std::vector<Token>& a) {
    if (a.empty()) throw StepError("run needs a script name");
    const scripts::ScriptInfo* info = scripts::FindByName(a[0].text);
    if (!info) throw StepError("no script is named " + a[0].text);
    platform::ScriptParams params;
    for (size_t i = 1; i < a.size(); ++i) {
      int v = 0;
      // A bare 12 goes in as an integer and "12" in quotes as text. Other bare words have $TMP and
      // $HERE filled in, while quoted text reaches the script exactly as written.
      if (IsInteger(a[i], &v))
        params.Append(platform::Variant(static_cast<int32_t>(v)));
      else
        params.Append(platform::Variant(a[i].quoted ? a[i].text : s.Path(a[i].text)));
    }
    try {
      info->run(params);
    } catch (const std::exception&) {
      // The observer has logged the failure with the run.
    }
  });
  // run-nil NAME: runs a script's wrapper with a missing list
  Scenario::AddStep("run-nil", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("run-nil needs a script name");
    const scripts::ScriptInfo* info = scripts::FindByName(a[0].text);
    if (!info) throw StepError("no script is named " + a[0].text);
    try {
      info->run(platform::ScriptParams::Nil());
      s.Log("nil list: no exception");
    } catch (const platform::NilObjectException& e) {
      s.Log(std::string("nil list: ") + e.what());
    }
  });
}

// Each call fills the same table, so if two groups use one step name, the later call's step
// replaces the earlier.
void RegisterAllSteps() {
  RegisterBuiltinSteps();
  RegisterShellSteps();
  RegisterSaveSteps();
  RegisterExportSteps();
  RegisterPaletteSteps();
  RegisterFormatSteps();
  RegisterHostSteps();
  RegisterTitleSteps();
  RegisterProductionSaveSteps();
  RegisterPhotoVideoSteps();
  RegisterCaptureSteps();
  RegisterFtpSteps();
  RegisterFtpDeliverySteps();
}

std::string LoggedText(const platform::EditField& field) {
  if (!field.Password()) return Quoted(field.Text());
  return "(password of " + platform::FormatInt(field.TextLength()) + " characters)";
}

std::string Quoted(const std::string& s) {
  // Line ends are written as \r and \n, which keeps a value on a single log line; quotes and
  // backslashes are escaped so that the end of the text stays clear.
  std::string out = "\"";
  for (char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out + "\"";
}

bool IsInteger(const Token& t, int* value) {
  // Quotes are how a scenario says that digits are text, so a quoted token is never an integer.
  if (t.quoted || t.text.empty()) return false;
  int v = 0;
  auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
  // Refuses trailing characters and numbers that do not fit an int. `*value` is written only on
  // success, so callers can keep a default in it.
  if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size()) return false;
  if (value) *value = v;
  return true;
}

std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // A # starts a comment only where a token could start; inside a word, as in a#b, it is an
    // ordinary character.
    if (line[i] == '#') break;
    Token t;
    if (line[i] == '"') {
      t.quoted = true;
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) {
          ++i;
          // \r, \n and \t become control characters, and any other escaped character stands for
          // itself, which is how a quote or backslash gets into a quoted token.
          t.text += line[i] == 'r' ? '\r' : line[i] == 'n' ? '\n' : line[i] == 't' ? '\t' : line[i];
        } else {
          t.text += line[i];
        }
        ++i;
      }
      // Steps over the closing quote. If there was none, the rest of the line has become the token
      // and the outer loop ends. An empty pair of quotes still yields a token.
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
    }
    out.push_back(std::move(t));
  }
  return out;
}

Scenario::Scenario(std::ostream& log) : log_(log), host_(std::make_unique<host::ImageHost>()) {
  // The step table outlives each scenario, so the static makes the registration happen once per
  // process.
  static bool registered = (RegisterAllSteps(), true);
  (void)registered;
  QTemporaryDir dir;
  // `dir` goes out of scope with this constructor and would take the folder with it; the
  // destructor below removes the folder instead.
  dir.setAutoRemove(false);
  tempDir_ = dir.path().toStdString();
  host_->SetLogSink([this](const std::string& line) { Log("host: " + line); });
  platform::SetScriptEngine(host_.get());
  observer_ = platform::AddScriptObserver(
      [this](const platform::ScriptRecord& rec) { Log(DescribeRun(rec)); });
}

Scenario::~Scenario() {
  // The hooks may point into the states, so they go first. States are then destroyed last to first
  // while the host and the log still exist, as their destructors may need them.
  afterSteps_.clear();
  while (!states_.empty()) states_.pop_back();
  platform::RemoveScriptObserver(observer_);
  // Another scenario may have installed its own host since, and that one must stay in place.
  if (platform::CurrentScriptEngine() == host_.get()) platform::SetScriptEngine(nullptr);
  QDir(QString::fromStdString(tempDir_)).removeRecursively();
}

void Scenario::AddStep(const std::string& name, Step step) {
  Steps()[name] = std::move(step);
}

void Scenario::AddReplacement(const std::string& text, const std::string& name) {
  // An empty text is found in every line, so Scrub's loop would never finish.
  if (text.empty()) return;
  replacements_.emplace_back(text, name);
  // Longest first, so that a text never replaces the start of a longer one.
  std::stable_sort(replacements_.begin(), replacements_.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::string Scenario::Scrub(std::string line) const {
  // Replacements come before the temporary folder: a registered text that begins with that folder
  // would no longer be found once its start had become $TMP.
  for (const auto& [text, name] : replacements_)
    for (size_t p; (p = line.find(text)) != std::string::npos;) line.replace(p, text.size(), name);
  for (size_t p; (p = line.find(tempDir_)) != std::string::npos;)
    line.replace(p, tempDir_.size(), "$TMP");
  return line;
}

void Scenario::Log(const std::string& line) {
  log_ << Scrub(line) << '\n';
}

// The reverse of Scrub for file names: "$TMP/a.tif" becomes a path in this scenario's folder, and
// $HERE is the folder of the scenario file.
std::string Scenario::Path(const std::string& text) const {
  std::string out = text;
  for (auto [var, value] :
       {std::pair<std::string, std::string>{"$TMP", tempDir_}, {"$HERE", here_}})
    for (size_t p; (p = out.find(var)) != std::string::npos;) out.replace(p, var.size(), value);
  return out;
}

void Scenario::RunLine(const std::string& line) {
  std::vector<Token> tokens = Tokenize(line);
  // Blank and comment lines end here, without running the after-step hooks.
  if (tokens.empty()) return;
  auto it = Steps().find(tokens[0].text);
  if (it == Steps().end()) throw StepError("unknown step: " + tokens[0].text);
  tokens.erase(tokens.begin());
  it->second(*this, tokens);
  // Indexed, because a hook that adds another may move the vector's storage. A step that throws
  // skips the hooks.
  for (size_t i = 0; i < afterSteps_.size(); ++i) afterSteps_[i]();
}

int Scenario::RunFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    Log("error: cannot read " + path);
    return 2;
  }
  const size_t slash = path.find_last_of('/');
  here_ = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so the number in an error matches the file. The first
    // failing line ends the run.
    ++number;
    try {
      RunLine(line);
    } catch (const std::exception& e) {
      Log("error: line " + platform::FormatInt(number) + ": " + e.what());
      return 2;
    }
  }
  return 0;
}

}  // namespace harness
