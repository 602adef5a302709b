// Reading scenario text: words and quotes, then each command's words checked and converted.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "app/scenario_script.hpp"
#include "engine/decimal.hpp"

namespace railsite {

// Reads the whole of `s` as one finite number, or gives nullopt. The test `p != end` refuses text
// left over after the digits: "1.5" gives 1.5, while "1.5s" stops at the `s` and is refused.
// Infinity and NaN are refused too, so the range checks made later on the value compare a real
// number.
std::optional<double> asNumber(const std::string& s) {
    double v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = rs::decimalFromChars(s.data(), end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {

// A line that cannot be read; caught per line so every malformed line gets reported.
struct Bad {
    // The text alone, without a line number: parseScenario catches the exception and pairs it with
    // the line it is reading.
    std::string message;
};

// One word of a line, with its quotes and escapes already resolved. `quoted` is kept because the
// text no longer shows it, and several keywords count as such only when unquoted: `set class ...`
// addresses a class-wide value, while `set "class" ...` addresses an object whose path is class.
struct Word {
    std::string text;
    bool quoted = false;
};

// A carriage return counts as blank because std::getline removes just the newline; without it, the
// last word of each line in a file with CRLF endings would end in an invisible character and match
// nothing.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits one line into words. A `#` at the start of a word begins a comment; a word that
// starts with `"` runs to the next unescaped `"` (`\"` and `\\` inside).
class Lexer {
public:
    // Keeps a reference to the line, not a copy, so the string must outlive the lexer.
    explicit Lexer(const std::string& line) : s_(line) {}

    // Takes the next word and moves past it; nullopt means the end of the line or a comment. A `#`
    // inside a word is ordinary text, so `a#b` is one word. The position stays on the `#` of a
    // comment, so asking again gives nullopt again. An empty pair of quotes is a word with empty
    // text, which is not the same as no word.
    std::optional<Word> next() {
        skipBlanks();
        if (pos_ >= s_.size() || s_[pos_] == '#') return std::nullopt;
        Word w;
        if (s_[pos_] == '"') {
            w.quoted = true;
            // Remembers where the quote opened, counted from 0, for the error message; the message
            // adds 1 so that columns count from 1.
            const std::size_t open = pos_++;
            for (;;) {
                if (pos_ >= s_.size())
                    throw Bad{"the quote opened at column " + std::to_string(open + 1) + " is never closed"};
                const char c = s_[pos_++];
                if (c == '"') break;
                // A backslash escapes just a quote or another backslash. Before any other
                // character it is kept as it stands, so `\n` in a quoted word remains a backslash
                // and an n.
                if (c == '\\' && pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\\')) {
                    w.text += s_[pos_++];
                    continue;
                }
                w.text += c;
            }
            // Without this check `"a"b` would be read as two words, and a quote missing its escape
            // would shift the words after it instead of being reported here.
            if (pos_ < s_.size() && !isBlank(s_[pos_]))
                throw Bad{"a closing quote must be followed by a blank (column " + std::to_string(pos_ + 1) + ")"};
            return w;
        }
        while (pos_ < s_.size() && !isBlank(s_[pos_])) w.text += s_[pos_++];
        return w;
    }

    std::vector<Word> all() {
        std::vector<Word> out;
        while (auto w = next()) out.push_back(std::move(*w));
        return out;
    }

    // The rest of the line as JSON text: a `#` outside a JSON string, at the start of a
    // word, ends it.
    std::string restAsJson() {
        skipBlanks();
        std::string out;
        bool inString = false;
        // Copies the text as it stands, quotes and escapes included, since the JSON parser needs
        // them. Tracking whether the position is inside a string is what keeps the `#` in
        // `"#ff0000"` while `[1, 2] # note` is cut to `[1, 2]`.
        for (std::size_t i = pos_; i < s_.size(); ++i) {
            const char c = s_[i];
            if (inString) {
                // Copies the escape and the character after it together, so that an escaped quote
                // does not end the string and a `#` further on is not taken for a comment.
                if (c == '\\' && i + 1 < s_.size()) {
                    out += c;
                    out += s_[++i];
                    continue;
                }
                if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '#' && (i == pos_ || isBlank(s_[i - 1]))) {
                // Reached for a `#` right at the start position as well, where VALUE is missing
                // altogether: the result is then empty, and readSet reports the missing value.
                break;
            }
            out += c;
        }
        while (!out.empty() && isBlank(out.back())) out.pop_back();
        // The rest of the line is used up, so a later next() finds no more words.
        pos_ = s_.size();
        return out;
    }

    // The command as written, without its comment.
    static std::string withoutComment(const std::string& line) {
        // Walks the words with next() and notes where the last one ended, which drops the comment
        // and the blanks before it. For `  run 2  # wait` the last word ends at 7 and the first
        // begins at 2, so the result is `run 2`.
        Lexer l(line);
        std::size_t end = 0;
        try {
            while (l.next()) end = l.pos_;
        } catch (const Bad&) {
            // The JSON of a `set` line need not follow the word rules: in `["a", "b"]` the second
            // word begins with a quote whose closing one is followed by `]`, which next() refuses.
            // The line is still valid, so its text is then kept to the end, a comment included.
            end = line.size();
        }
        std::size_t begin = 0;
        while (begin < end && isBlank(line[begin])) ++begin;
        return line.substr(begin, end - begin);
    }

private:
    void skipBlanks() {
        while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
    }
    const std::string& s_;
    std::size_t pos_ = 0;
};

// Edit distance, for "did you mean" hints.
std::size_t distance(const std::string& a, const std::string& b) {
    // Counts the insertions, deletions and replacements that turn `a` into `b`, ignoring case, and
    // keeps a single row of the usual table. `row[j]` is the cost of turning the part of `a` read
    // so far into the first j characters of `b`. For `lod` and `load` the result is 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saves the value from the row above before it is overwritten; it becomes the diagonal
            // neighbour of the next column.
            const std::size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

}  // namespace

// Picks the candidate nearest to `word`, or returns an empty string when none is near enough;
// callers append the result to their message as it is. On a tie the earlier candidate wins.
std::string closestHint(const std::string& word, const std::vector<std::string>& candidates) {
    const std::string* best = nullptr;
    // One more than the largest distance accepted, because the test below is a strict less-than.
    // Words of up to 8 characters may differ by 2, a word of 9 by 3 (9 / 3), a word of 12 by 4.
    std::size_t bestDistance = std::max<std::size_t>(2, word.size() / 3) + 1;
    for (auto& c : candidates) {
        const std::size_t d = distance(word, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    return best ? " (did you mean '" + *best + "'?)" : "";
}

namespace {

std::string hint(const std::string& word, const std::vector<std::string>& candidates) {
    return closestHint(word, candidates);
}

// A hint, or else the names to choose from when there are few enough to read.
std::string hintOrList(const std::string& word, const std::vector<std::string>& names, const char* what) {
    std::string h = hint(word, names);
    // A near match is better than a list, so the list is built just when there is no hint. An
    // empty list or one of more than 12 names is left out, and the message then ends without
    // either.
    if (!h.empty() || names.empty() || names.size() > 12) return h;
    std::string list;
    for (auto& n : names) list += (list.empty() ? "" : ", ") + n;
    return std::string(" (its ") + what + ": " + list + ")";
}

// These names serve the hint for an unknown command; they do not decide what is accepted. A new
// command needs its branch in LineReader::read and its name here, or a misspelling of it gets no
// suggestion.
const std::vector<std::string>& commandNames() {
    static const std::vector<std::string> names = {
        "store", "load", "run", "frames", "step", "press", "hold", "release", "slide", "call", "set", "show",
        "hide", "enable", "disable", "place", "timescale", "key", "restart", "kill", "restart-after-kill",
        "mark", "expect", "drive", "brake", "tilt", "crouch", "walk", "look", "touch", "untouch", "volume",
        "controlstyle", "at"};
    return names;
}

// The counterpart of commandNames for the word after `expect`: it feeds the hint, while the
// branches in LineReader::expect decide what is accepted, so both have to change together.
const std::vector<std::string>& expectNames() {
    static const std::vector<std::string> names = {
        "shown", "hidden", "missing", "text", "interactable", "enabled", "field", "class", "position",
        "angles", "color", "store", "scene", "timescale", "audio", "playing", "console", "event", "events",
        "ads", "fault", "no", "quit", "url", "own", "follower", "animator", "volume", "controlstyle", "sound"};
    return names;
}

// Checks the words of one command and fills its step.
class LineReader {
public:
    // Fills the caller's step in place through a reference. When a check throws, the step may be
    // half filled, which does no harm because parseScenario keeps a step only after its line was
    // read to the end.
    LineReader(Step& step, std::vector<Word> words) : step_(step), w_(std::move(words)) {}

    // Chooses the reader by the first word, so at least one word must be there; parseScenario
    // skips blank and comment lines before it gets here. `set` lines do not come this way, because
    // their JSON value cannot be split into words first. Each reader checks the word count before
    // it touches a word by index.
    void read() {
        const std::string& c = w_[0].text;
        if (c == "store") storeSet();
        else if (c == "load") scene(Op::Load, "load SCENE", false);
        else if (c == "run") run();
        else if (c == "step") frameLength();
        else if (c == "frames") frames();
        else if (c == "press") pathOnly(Op::Press, "press PATH");
        else if (c == "hold") pathOnly(Op::Hold, "hold PATH");
        else if (c == "release") pathOnly(Op::Release, "release PATH");
        else if (c == "show") pathOnly(Op::Show, "show PATH");
        else if (c == "hide") pathOnly(Op::Hide, "hide PATH");
        else if (c == "slide") slide();
        else if (c == "call") call();
        else if (c == "enable") pathAndType(Op::Enable, "enable PATH COMP");
        else if (c == "disable") pathAndType(Op::Disable, "disable PATH COMP");
        else if (c == "place") place();
        else if (c == "timescale") timeScale(Op::TimeScale, "timescale X", 1);
        else if (c == "key") key();
        else if (c == "restart") scene(Op::Restart, "restart [SCENE]", true);
        else if (c == "kill" || c == "restart-after-kill") scene(Op::Kill, c + " [SCENE]", true);
        else if (c == "mark") {
            arity(1, 1, "mark");
            step_.op = Op::Mark;
        }
        else if (c == "expect") expect();
        else if (c == "drive" || c == "walk") {
            // An unquoted `to` is what separates the two forms: `drive to Gate` steers towards an
            // object, `drive 1 0` gives stick values. The word count is tested first, so a bare
            // `drive` falls through to pair() and gets the usage text.
            if (w_.size() >= 2 && !w_[1].quoted && w_[1].text == "to") goTo(c == "drive" ? Op::DriveTo : Op::WalkTo, c);
            else pair(c == "drive" ? Op::Drive : Op::Walk, c, c == "drive" ? "THROTTLE" : "X",
                      c == "drive" ? "STEERING" : "Y");
        } else if (c == "look") pair(Op::Look, c, "X", "Y");
        else if (c == "brake" || c == "crouch") {
            arity(2, 2, c + " on|off");
            step_.op = c == "brake" ? Op::Brake : Op::Crouch;
            step_.flag = flag(1, "on", "off");
        } else if (c == "tilt") {
            arity(2, 2, "tilt X");
            step_.op = Op::Tilt;
            step_.numbers = {unit(1, "X")};
        } else if (c == "touch") {
            touch();
        } else if (c == "untouch") {
            arity(1, 1, "untouch");
            step_.op = Op::Untouch;
        } else if (c == "volume") {
            arity(2, 2, "volume X");
            step_.op = Op::Volume;
            step_.numbers = {fraction(1)};
        } else if (c == "controlstyle") {
            arity(2, 2, "controlstyle 0|1|2");
            step_.op = Op::ControlStyle;
            // Step keeps its numbers as doubles, so whole-number arguments are converted here; a
            // 32-bit integer fits in a double exactly.
            step_.numbers = {static_cast<double>(controlStyle(1))};
        } else if (c == "at") {
            at();
        } else throw Bad{"unknown command '" + c + "'" + hint(c, commandNames())};
    }

    // `set PATH COMP.FIELD VALUE` and `set class COMP.FIELD VALUE`; VALUE is the JSON rest.
    static void readSet(Step& step, Lexer& lex) {
        // Expects the lexer to stand just after `set`. It takes two words by the word rules and
        // leaves the rest for restAsJson, so that blanks and quotes inside the value survive. For
        // `set Car Body.size [1, 2]` the path is `Car`, the member is `Body.size` and the value is
        // `[1, 2]`.
        auto first = lex.next();
        const char* usage = "usage: set PATH COMP.FIELD VALUE, or set class COMP.FIELD VALUE";
        if (!first) throw Bad{usage};
        const bool classWide = first->text == "class" && !first->quoted;
        std::optional<Word> memberWord = lex.next();
        if (!memberWord) throw Bad{usage};
        step.op = classWide ? Op::SetClass : Op::Set;
        if (!classWide) step.path = first->text;
        // Throws when the component or the field is unknown, so `step.field` can be used below
        // without a null check.
        memberField(step, memberWord->text, classWide);
        // The lookup finds a field by name whichever kind it is, so the kind is compared with the
        // form of the command here, and the message names the form that would fit.
        if (classWide && !step.field->classWide)
            throw Bad{memberWord->text + " is not class-wide; use set PATH " + memberWord->text + " VALUE"};
        if (!classWide) {
            if (step.field->classWide)
                throw Bad{memberWord->text + " is class-wide; use set class " + memberWord->text + " VALUE"};
            if (!step.field->contentSettable)
                throw Bad{memberWord->text + " is working state; a scenario sets only what content may set"};
        }
        const std::string rest = lex.restAsJson();
        if (rest.empty()) throw Bad{std::string(usage) + " (VALUE is missing)"};
        try {
            // This checks the JSON syntax alone; the value is not compared with the type of the
            // field at this point.
            step.value = nlohmann::json::parse(rest);
        } catch (const nlohmann::json::exception&) {
            throw Bad{"VALUE must be written as in content, in JSON: 3, true, \"text\", [1, 2, 3]; saw '" + rest +
                      "'"};
        }
    }

private:
    // The count includes the command word itself: `run SECONDS` is 2 words, `expect shown PATH` is
    // 3. The readers index into the words without further checks, so this has to come before the
    // first access.
    void arity(std::size_t least, std::size_t most, const std::string& usage) const {
        if (w_.size() < least || w_.size() > most) throw Bad{"usage: " + usage};
    }
    // The caller must already know that word `i` exists. `what` is the name of the argument as the
    // usage text writes it, so that the message points at the right word.
    double number(std::size_t i, const char* what) const {
        if (auto v = asNumber(w_[i].text)) return *v;
        throw Bad{std::string(what) + " must be a number, saw '" + w_[i].text + "'"};
    }
    bool flag(std::size_t i, const char* yes, const char* no) const {
        if (!w_[i].quoted && w_[i].text == yes) return true;
        if (!w_[i].quoted && w_[i].text == no) return false;
        throw Bad{std::string("expected ") + yes + " or " + no + ", saw '" + w_[i].text + "'"};
    }
    // An optional `within TOL` at the end; returns the number of words before it.
    std::size_t within() {
        // Callers compare the returned count with the exact number they expect, so the clause need
        // not appear in their arithmetic. `expect volume 0.5 within 0.1` has 5 words and gives 3,
        // the same as without the clause. With TOL forgotten the line has 4 words, the one before
        // last is `0.5`, and the count of 4 leads to the usage message.
        const std::size_t n = w_.size();
        if (n >= 2 && !w_[n - 2].quoted && w_[n - 2].text == "within") {
            const double t = number(n - 1, "TOL");
            if (t < 0) throw Bad{"TOL must not be negative"};
            step_.tolerance = t;
            return n - 2;
        }
        return n;
    }

    // Returns the registry's own entry, and steps store its address, so the entry has to live as
    // long as the parsed steps do. An unknown name throws with a hint drawn from the registered
    // types.
    static const rs::ComponentType& typeNamed(const std::string& name) {
        const rs::ComponentType* t = rs::Registry::get().find(name);
        if (t) return *t;
        std::vector<std::string> names;
        for (auto& [n, type] : rs::Registry::get().all()) names.push_back(n);
        throw Bad{"unknown component type '" + name + "'" + hint(name, names)};
    }
    static std::pair<const rs::ComponentType*, std::string> splitMember(const std::string& word) {
        // Splits at the first dot, and both sides must be non-empty. `GameManager.levelnum` gives
        // the type GameManager and the member `levelnum`; `.levelnum` and `GameManager.` are
        // refused.
        const auto dot = word.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == word.size())
            throw Bad{"expected COMP.MEMBER (such as GameManager.levelnum), saw '" + word + "'"};
        return {&typeNamed(word.substr(0, dot)), word.substr(dot + 1)};
    }
    // Sets the type and the field of the step, or throws. `classWide` affects just the message: it
    // selects which names are offered and how they are called. A field of the other kind is still
    // found, which is why readSet and `expect class` test `classWide` on the result.
    static void memberField(Step& step, const std::string& word, bool classWide) {
        auto [type, name] = splitMember(word);
        step.type = type;
        step.field = type->field(name);
        if (step.field) return;
        std::vector<std::string> names;
        for (auto& f : type->fields)
            if (f.classWide == classWide) names.push_back(f.name);
        throw Bad{type->name + " has no " + (classWide ? "class-wide value" : "field") + " '" + name + "'" +
                  hintOrList(name, names, classWide ? "class-wide values" : "fields")};
    }
    // Leaves `step_.method` non-null or throws; call() relies on that when it reads the argument
    // kind straight afterwards.
    void memberMethod(const std::string& word) {
        auto [type, name] = splitMember(word);
        step_.type = type;
        step_.method = type->method(name);
        if (step_.method) return;
        std::vector<std::string> names;
        for (auto& m : type->methods) names.push_back(m.name);
        throw Bad{type->name + " has no public method '" + name + "'" + hintOrList(name, names, "methods")};
    }

    // The master volume: from 0 to 1.
    double fraction(std::size_t i) const {
        const double v = number(i, "X");
        if (v < 0 || v > 1) throw Bad{"the volume is from 0 to 1, saw '" + w_[i].text + "'"};
        return v;
    }
    // The vehicle controls: 0 touch buttons, 1 tilt, 2 steering wheel.
    int controlStyle(std::size_t i) const {
        auto v = asWhole<int>(w_[i].text);
        if (!v || *v < 0 || *v > 2)
            throw Bad{"the control style is 0 (touch buttons), 1 (tilt) or 2 (steering wheel), saw '" + w_[i].text + "'"};
        return *v;
    }
    // `at T expect ...`: the rest is an expectation, checked when game time reaches T.
    void at() {
        if (w_.size() < 4 || w_[2].quoted || w_[2].text != "expect") throw Bad{"usage: at T expect ..."};
        // T has to be read before the erase below, which moves the words to new positions.
        const double t = number(1, "T");
        if (t < 0) throw Bad{"T must be 0 or more"};
        // Drops `at T` so that `expect` becomes word 0 and expect() can use its usual positions:
        // `at 5 expect shown Gate` becomes `expect shown Gate`. The check for 4 words above leaves
        // at least 2 here.
        w_.erase(w_.begin(), w_.begin() + 2);
        expect();
        // A step without `at` leaves this unset, which tells it apart from `at 0`.
        step_.atTime = t;
    }
    // A stick or pedal value: from -1 to 1.
    double unit(std::size_t i, const char* what) const {
        const double v = number(i, what);
        if (v < -1 || v > 1) throw Bad{std::string(what) + " must be from -1 to 1, saw '" + w_[i].text + "'"};
        return v;
    }
    // `drive THROTTLE STEERING [for SECONDS]`, `walk X Y [...]`, `look X Y [...]`.
    void pair(Op op, const std::string& c, const char* a, const char* b) {
        const std::string usage = c + " " + a + " " + b + " [for SECONDS]" +
                                  (op == Op::Look ? "" : ", or " + c + " to PATH [within METRES] [timeout SECONDS]");
        // Three words are the plain form and five the one with `for SECONDS`; four would mean that
        // the number or the word `for` is missing. `drive 1 -0.5 for 2` gives the numbers 1 and
        // -0.5 and a duration of 2. Without `for` the duration stays unset.
        if (w_.size() != 3 && w_.size() != 5) throw Bad{"usage: " + usage};
        step_.op = op;
        step_.numbers = {unit(1, a), unit(2, b)};
        if (w_.size() == 5) {
            if (w_[3].quoted || w_[3].text != "for") throw Bad{"usage: " + usage};
            const double s = number(4, "SECONDS");
            if (s < 0) throw Bad{"SECONDS must be 0 or more"};
            step_.duration = s;
        }
    }
    // `drive to PATH [within METRES] [timeout SECONDS]`: numbers are METRES, SECONDS.
    void goTo(Op op, const std::string& c) {
        const std::string usage = "usage: " + c + " to PATH [within METRES] [timeout SECONDS]";
        if (w_.size() < 3) throw Bad{usage};
        step_.op = op;
        step_.path = w_[2].text;
        // The defaults apply to whichever clause is left out, so the step ends up with both
        // numbers in either case.
        double reach = kDefaultReach, timeout = kDefaultReachTimeout;
        bool gotWithin = false, gotTimeout = false;
        // Reads the clauses as pairs of keyword and number, in either order. A keyword at the end
        // without its number makes `i + 1` reach the word count and is refused before the number
        // would be read.
        for (std::size_t i = 3; i < w_.size(); i += 2) {
            const std::string& k = w_[i].text;
            if (i + 1 >= w_.size() || w_[i].quoted || (k != "within" && k != "timeout")) throw Bad{usage};
            if (k == "within") {
                if (gotWithin) throw Bad{"within is given twice"};
                gotWithin = true;
                reach = number(i + 1, "METRES");
                if (reach <= 0) throw Bad{"METRES must be more than 0"};
            } else {
                if (gotTimeout) throw Bad{"timeout is given twice"};
                gotTimeout = true;
                timeout = number(i + 1, "SECONDS");
                if (timeout <= 0) throw Bad{"the timeout must be more than 0 seconds"};
            }
        }
        // The order is fixed whatever order the clauses came in: `drive to Gate timeout 20 within
        // 3` stores 3, then 20.
        step_.numbers = {reach, timeout};
    }
    // `touch X Y`, in the 1280×720 reference screen.
    void touch() {
        arity(3, 3, "touch X Y");
        step_.op = Op::Touch;
        const double x = number(1, "X"), y = number(2, "Y");
        if (x < 0 || x > 1280 || y < 0 || y > 720)
            throw Bad{"a touch is on the 1280x720 screen: X from 0 to 1280, Y from 0 to 720"};
        step_.numbers = {x, y};
    }

    void storeSet() {
        arity(4, 4, "store set KEY VALUE");
        if (w_[1].text != "set") throw Bad{"usage: store set KEY VALUE (to check a value: expect store KEY VALUE)"};
        step_.op = Op::StoreSet;
        step_.word = w_[2].text;
        auto v = asWhole<int>(w_[3].text);
        if (!v) throw Bad{"the store keeps whole numbers (32-bit); saw '" + w_[3].text + "'"};
        step_.numbers = {static_cast<double>(*v)};
    }
    // `optional` tells whether the command may stand alone, as `restart` and `kill` may. In that
    // case both the name and the index stay unset.
    void scene(Op op, const std::string& usage, bool optional) {
        arity(optional ? 1 : 2, 2, usage);
        step_.op = op;
        if (w_.size() < 2) return;
        // An empty name would look the same as no name given, so `restart ""` is refused instead
        // of being taken for a plain `restart`.
        if (w_[1].text.empty()) throw Bad{"SCENE must name a scene or give a build index; saw \"\""};
        step_.word = w_[1].text;
        // An unquoted whole number is also stored as a build index, while the name keeps the text
        // as written: `load 3` sets the name to 3 and the index to 3. Quoting it, as in `load
        // "3"`, leaves the index unset, so a scene whose name is a number can still be addressed.
        if (!w_[1].quoted) step_.sceneIndex = asWhole<int>(w_[1].text);
    }
    void run() {
        arity(2, 2, "run SECONDS");
        step_.op = Op::Run;
        const double s = number(1, "SECONDS");
        if (s < 0) throw Bad{"SECONDS must be 0 or more"};
        step_.numbers = {s};
    }
    // A frame is at most a second long: a longer one would run its physics ticks in one burst.
    void frameLength() {
        arity(2, 2, "step SECONDS");
        step_.op = Op::Step;
        const double s = number(1, "SECONDS");
        if (s <= 0 || s > 1) throw Bad{"the frame length must be more than 0 and at most 1 second"};
        step_.numbers = {s};
    }
    void frames() {
        arity(2, 2, "frames N");
        step_.op = Op::Frames;
        auto n = asWhole<long>(w_[1].text);
        if (!n || *n < 0) throw Bad{"N must be a whole number of frames, 0 or more; saw '" + w_[1].text + "'"};
        // Bounds one command by kMostFrames; a longer stretch has to be written as several
        // `frames` lines.
        if (*n > kMostFrames) throw Bad{"at most " + std::to_string(kMostFrames) + " frames at a time"};
        step_.numbers = {static_cast<double>(*n)};
    }
    void pathOnly(Op op, const char* usage) {
        arity(2, 2, usage);
        step_.op = op;
        step_.path = w_[1].text;
    }
    void pathAndType(Op op, const char* usage) {
        arity(3, 3, usage);
        step_.op = op;
        step_.path = w_[1].text;
        step_.type = &typeNamed(w_[2].text);
    }
    void slide() {
        arity(3, 3, "slide PATH VALUE");
        step_.op = Op::Slide;
        step_.path = w_[1].text;
        step_.numbers = {number(2, "VALUE")};
    }
    void call() {
        arity(3, 4, "call PATH COMP.METHOD [ARG]");
        step_.op = Op::Call;
        step_.path = w_[1].text;
        memberMethod(w_[2].text);
        const std::string name = w_[2].text;
        // The kind selects both the wording in `kinds` and the branch of the switch, so their
        // order must stay in step: 0 no argument, 1 text, 2 whole number, 3 number, 4 true or
        // false.
        const int kind = step_.method->argIndex;
        if (kind == 0) {
            if (w_.size() == 4) throw Bad{name + " takes no argument"};
            return;
        }
        static const char* kinds[] = {"", "a text", "a whole number", "a number", "true or false"};
        // The arity check above allows the argument to be absent, because whether it is needed is
        // known just after the method has been looked up.
        if (w_.size() < 4) throw Bad{name + " takes " + kinds[kind] + " as ARG"};
        const Word& a = w_[3];
        const std::string wrong = name + " takes " + kinds[kind] + " as ARG, saw '" + a.text + "'";
        switch (kind) {
            case 1: step_.arg = a.text; break;
            case 2: {
                auto v = asWhole<int>(a.text);
                if (!v) throw Bad{wrong};
                step_.arg = *v;
                break;
            }
            case 3: {
                auto v = asNumber(a.text);
                if (!v) throw Bad{wrong};
                // asNumber reads a double; the argument is stored as a float, so digits beyond
                // float precision are lost here.
                step_.arg = static_cast<float>(*v);
                break;
            }
            case 4:
                if (a.text != "true" && a.text != "false") throw Bad{wrong};
                step_.arg = a.text == "true";
                break;
            default: throw Bad{name + " takes an argument of a kind scenarios cannot give"};
        }
    }
    void place() {
        // The word count and the keyword are tested together, so `place A at 1 2` with a
        // coordinate missing matches neither form and gets the usage text.
        if (w_.size() == 6 && w_[2].text == "at") {
            step_.op = Op::PlaceAt;
            step_.path = w_[1].text;
            step_.numbers = {number(3, "X"), number(4, "Y"), number(5, "Z")};
        } else if (w_.size() == 4 && w_[2].text == "on") {
            step_.op = Op::PlaceOn;
            step_.path = w_[1].text;
            step_.other = w_[3].text;
        } else {
            throw Bad{"usage: place PATH at X Y Z, or place PATH on OTHER"};
        }
    }
    // `at` is the position of X, which lets one reader serve both commands: 1 for `timescale X`
    // and 2 for `expect timescale X`. The word count must then be exactly one more than that.
    void timeScale(Op op, const char* usage, std::size_t at) {
        arity(at + 1, at + 1, usage);
        step_.op = op;
        const double x = number(at, "X");
        if (x < 0 || x > kMostTimeScale)
            throw Bad{"the time scale must be from 0 to " + std::to_string(static_cast<int>(kMostTimeScale))};
        step_.numbers = {x};
    }
    void key() {
        if (w_.size() != 3 || w_[1].text != "back") throw Bad{"usage: key back down, or key back up"};
        step_.op = Op::KeyBack;
        step_.flag = flag(2, "down", "up");
    }

    // --- expect ---
    void expect() {
        // Reached from `expect ...` directly and from at() once its prefix is removed, so in both
        // cases word 0 is `expect` and word 1 says what is checked. The arguments begin at word 2.
        if (w_.size() < 2) throw Bad{"usage: expect WHAT ... (see docs/scenarios.md)"};
        const std::string& what = w_[1].text;
        if (what == "shown") pathExpect(Op::ExpectShown, "expect shown PATH");
        else if (what == "hidden") pathExpect(Op::ExpectHidden, "expect hidden PATH");
        else if (what == "missing") pathExpect(Op::ExpectMissing, "expect missing PATH");
        else if (what == "text") {
            arity(4, 4, "expect text PATH \"TEXT\"");
            step_.op = Op::ExpectText;
            step_.path = w_[2].text;
            step_.word = w_[3].text;
        } else if (what == "interactable") {
            arity(4, 4, "expect interactable PATH true|false");
            step_.op = Op::ExpectInteractable;
            step_.path = w_[2].text;
            step_.flag = flag(3, "true", "false");
        } else if (what == "enabled") {
            arity(5, 5, "expect enabled PATH COMP true|false");
            step_.op = Op::ExpectEnabled;
            step_.path = w_[2].text;
            step_.type = &typeNamed(w_[3].text);
            step_.flag = flag(4, "true", "false");
        } else if (what == "field") {
            // within() has to run before valueWord(), which looks at the tolerance to decide
            // whether VALUE must be numeric.
            const std::size_t n = within();
            if (n != 5) throw Bad{"usage: expect field PATH COMP.FIELD VALUE [within TOL]"};
            step_.op = Op::ExpectField;
            step_.path = w_[2].text;
            memberField(step_, w_[3].text, false);
            valueWord(4);
        } else if (what == "class") {
            const std::size_t n = within();
            if (n != 4) throw Bad{"usage: expect class COMP.FIELD VALUE [within TOL]"};
            step_.op = Op::ExpectClass;
            memberField(step_, w_[2].text, true);
            // memberField also finds a field that belongs to single objects; such a field needs a
            // PATH, so the message points to `expect field`.
            if (!step_.field->classWide)
                throw Bad{w_[2].text + " is not class-wide; use expect field PATH " + w_[2].text + " VALUE"};
            valueWord(3);
        } else if (what == "position" || what == "angles") {
            const std::size_t n = within();
            if (n != 6) throw Bad{"usage: expect " + what + " PATH X Y Z [within TOL]"};
            step_.op = what == "position" ? Op::ExpectPosition : Op::ExpectAngles;
            step_.path = w_[2].text;
            step_.numbers = {number(3, "X"), number(4, "Y"), number(5, "Z")};
        } else if (what == "color") {
            const std::size_t n = within();
            if (n != 7) throw Bad{"usage: expect color PATH R G B A [within TOL]"};
            step_.op = Op::ExpectColor;
            step_.path = w_[2].text;
            step_.numbers = {number(3, "R"), number(4, "G"), number(5, "B"), number(6, "A")};
        } else if (what == "store") {
            arity(4, 4, "expect store KEY VALUE, or expect store KEY absent");
            step_.word = w_[2].text;
            // Only the unquoted word means that the key must not exist. Anything else has to be a
            // whole number, since that is what `store set` can write.
            if (!w_[3].quoted && w_[3].text == "absent") {
                step_.op = Op::ExpectStoreAbsent;
                return;
            }
            auto v = asWhole<int>(w_[3].text);
            if (!v) throw Bad{"expect store takes a whole number or absent, saw '" + w_[3].text + "'"};
            step_.op = Op::ExpectStore;
            step_.numbers = {static_cast<double>(*v)};
        } else if (what == "scene") {
            arity(3, 3, "expect scene NAME");
            step_.op = Op::ExpectScene;
            step_.word = w_[2].text;
        } else if (what == "timescale") {
            timeScale(Op::ExpectTimeScale, "expect timescale X", 2);
        } else if (what == "audio") {
            arity(3, 3, "expect audio paused|unpaused");
            step_.op = Op::ExpectAudio;
            step_.flag = flag(2, "paused", "unpaused");
        } else if (what == "playing") {
            arity(4, 4, "expect playing PATH true|false");
            step_.op = Op::ExpectPlaying;
            step_.path = w_[2].text;
            step_.flag = flag(3, "true", "false");
        } else if (what == "console" || what == "event") {
            arity(3, 4, "expect " + what + " \"" + (what == "console" ? "LINE" : "NAME") + "\" [COUNT]");
            step_.op = what == "console" ? Op::ExpectConsole : Op::ExpectEvent;
            step_.word = w_[2].text;
            if (w_.size() == 4) {
                auto n = asWhole<long>(w_[3].text);
                if (!n || *n < 0) throw Bad{"COUNT must be a whole number, 0 or more; saw '" + w_[3].text + "'"};
                // Without COUNT the field stays unset, which keeps `expect event "A"` distinct
                // from `expect event "A" 0`.
                step_.count = *n;
            }
        } else if (what == "events" || what == "ads") {
            step_.op = what == "events" ? Op::ExpectEvents : Op::ExpectAds;
            std::size_t first = 2;
            // Both words must be unquoted, so that entries named `in` and `order` can still be
            // listed by quoting them. The names then start at word 4 instead of word 2, and at
            // least one has to follow.
            if (w_.size() >= 4 && !w_[2].quoted && w_[2].text == "in" && !w_[3].quoted && w_[3].text == "order") {
                step_.inOrder = true;
                first = 4;
                if (w_.size() == 4) throw Bad{"usage: expect " + what + " in order \"A\" \"B\" ..."};
            }
            // All remaining words are taken as names. Without `in order` the list may be empty: a
            // bare `expect events` is accepted and stores no names.
            for (std::size_t i = first; i < w_.size(); ++i) step_.words.push_back(w_[i].text);
        } else if (what == "fault") {
            arity(3, 3, "expect fault \"TEXT\"");
            step_.op = Op::ExpectFault;
            step_.word = w_[2].text;
        } else if (what == "no") {
            const char* usage = "usage: expect no event \"NAME\", expect no console \"LINE\", expect no fault [\"TEXT\"], "
                                "expect no sound [\"CLIP or PATH\"], or expect no quit";
            if (w_.size() < 3) throw Bad{usage};
            const std::string& kind = w_[2].text;
            if (kind == "fault") {
                arity(3, 4, usage);
                step_.op = Op::ExpectNoFault;
                // When TEXT is left out, the word stays empty, the same as for an explicit empty
                // text.
                if (w_.size() == 4) step_.word = w_[3].text;
            } else if (kind == "quit") {
                arity(3, 3, usage);
                step_.op = Op::ExpectNoQuit;
            } else if (kind == "sound") {
                arity(3, 4, usage);
                step_.op = Op::ExpectNoSound;
                if (w_.size() == 4) step_.word = w_[3].text;
            } else if (kind == "event" || kind == "console") {
                arity(4, 4, usage);
                step_.op = kind == "event" ? Op::ExpectNoEvent : Op::ExpectNoConsole;
                step_.word = w_[3].text;
            } else {
                throw Bad{usage};
            }
        } else if (what == "quit") {
            arity(2, 3, "expect quit [COUNT]");
            step_.op = Op::ExpectQuit;
            if (w_.size() == 3) step_.count = count(2);
        } else if (what == "url") {
            arity(3, 4, "expect url \"URL\" [COUNT]");
            step_.op = Op::ExpectUrl;
            step_.word = w_[2].text;
            if (w_.size() == 4) step_.count = count(3);
        } else if (what == "sound") {
            arity(3, 4, "expect sound \"CLIP or PATH\" [COUNT]");
            step_.op = Op::ExpectSound;
            step_.word = w_[2].text;
            if (w_.size() == 4) step_.count = count(3);
        } else if (what == "own") {
            if (w_.size() != 4 || (w_[2].text != "shown" && w_[2].text != "hidden"))
                throw Bad{"usage: expect own shown PATH, or expect own hidden PATH"};
            step_.op = w_[2].text == "shown" ? Op::ExpectOwnShown : Op::ExpectOwnHidden;
            step_.path = w_[3].text;
        } else if (what == "follower") {
            followerExpect();
        } else if (what == "animator") {
            arity(5, 5, "expect animator PATH NAME true|false");
            step_.op = Op::ExpectAnimator;
            step_.path = w_[2].text;
            step_.word = w_[3].text;
            step_.flag = flag(4, "true", "false");
        } else if (what == "volume") {
            const std::size_t n = within();
            if (n != 3) throw Bad{"usage: expect volume X [within TOL]"};
            step_.op = Op::ExpectVolume;
            step_.numbers = {number(2, "X")};
        } else if (what == "controlstyle") {
            arity(3, 3, "expect controlstyle 0|1|2");
            step_.op = Op::ExpectControlStyle;
            step_.numbers = {static_cast<double>(controlStyle(2))};
        } else {
            throw Bad{"unknown expectation 'expect " + what + "'" + hint(what, expectNames())};
        }
    }
    long count(std::size_t i) const {
        auto n = asWhole<long>(w_[i].text);
        if (!n || *n < 0) throw Bad{"COUNT must be a whole number, 0 or more; saw '" + w_[i].text + "'"};
        return *n;
    }
    // `expect follower PATH on|off|paused|unpaused`, `expect follower PATH speed X [within TOL]`.
    void followerExpect() {
        const char* usage = "usage: expect follower PATH on|off|paused|unpaused, or expect follower PATH speed X [within TOL]";
        step_.op = Op::ExpectFollower;
        if (w_.size() < 4) throw Bad{usage};
        step_.path = w_[2].text;
        const std::string& k = w_[3].text;
        if (k == "speed") {
            // The tolerance clause is looked for just in the speed form; after `on`, `off`,
            // `paused` or `unpaused` the exact count of 4 words below turns extra words into a
            // usage error.
            const std::size_t n = within();
            if (n != 5) throw Bad{usage};
            step_.follower = FollowerCheck::Speed;
            step_.numbers = {number(4, "X")};
            return;
        }
        if (w_.size() != 4) throw Bad{usage};
        if (k == "on") step_.follower = FollowerCheck::On;
        else if (k == "off") step_.follower = FollowerCheck::Off;
        else if (k == "paused") step_.follower = FollowerCheck::Paused;
        else if (k == "unpaused") step_.follower = FollowerCheck::Unpaused;
        else throw Bad{usage};
    }
    void pathExpect(Op op, const char* usage) {
        arity(3, 3, usage);
        step_.op = op;
        step_.path = w_[2].text;
    }
    // Stores VALUE as text. When a tolerance was given, it also checks that the value consists of
    // numbers, so a mistake shows up while reading and not in the middle of a run. The value is
    // split at blanks, so a quoted `"1 2 3"` passes as three numbers and `"1 x 3"` is refused.
    void valueWord(std::size_t i) {
        step_.word = w_[i].text;
        if (!step_.tolerance) return;
        std::istringstream parts(step_.word);
        std::string part;
        // An empty or all-blank value would go through the loop without a single check, so it is
        // noted whether there was a part at all.
        bool any = false;
        while (parts >> part) {
            any = true;
            if (!asNumber(part)) throw Bad{"within TOL compares numbers, but VALUE '" + step_.word + "' is not one"};
        }
        if (!any) throw Bad{"within TOL compares numbers, but VALUE is empty"};
    }

    Step& step_;
    std::vector<Word> w_;
};

}  // namespace

// Turns scenario text into steps, one line at a time. The lexer takes the first word; `set` goes
// to readSet with the lexer still open on the rest, and other commands are split fully and go to
// LineReader. Each line ends as a step, as an error or, when blank or a comment, as nothing.
// Reading goes on after an error, so one pass reports all the bad lines; the steps may then have
// gaps, and playFile refuses to play if there is any error.
ParsedScenario parseScenario(const std::string& text) {
    ParsedScenario out;
    // A byte-order mark some editors write is not part of the first command.
    std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before the line is examined, so that blank and comment lines count too and the
        // number matches the one an editor shows.
        ++number;
        try {
            Lexer lex(line);
            auto first = lex.next();
            if (!first) continue;
            Step step;
            step.line = number;
            // Kept from the raw line and not rebuilt from the words, whose quotes and escapes are
            // already gone.
            step.text = Lexer::withoutComment(line);
            if (first->text == "set" && !first->quoted) {
                LineReader::readSet(step, lex);
            } else {
                std::vector<Word> words{*first};
                for (auto& w : lex.all()) words.push_back(std::move(w));
                LineReader(step, std::move(words)).read();
            }
            // Reached just when nothing threw, so a half-filled step does not get into the list.
            out.steps.push_back(std::move(step));
        } catch (const Bad& b) {
            out.errors.push_back({number, b.message});
        }
    }
    return out;
}

}  // namespace railsite
