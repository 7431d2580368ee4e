#include "platform/automation/Flow.h"

#include "platform/automation/FlowSteps.h"
#include "platform/foundation/file_text.h"
#include "platform/foundation/text_units.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <unordered_set>
#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/parser.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// What could end a token in a flow's text, which reading counts (MeteredText).
constexpr std::string_view kTokenEnds = "[]{},:\"'&*!";
// A quoted text with more of them than this has them all written as escapes, so that a text of
// any length reads back however many it holds.
constexpr long kMostTokenEndsWritten = 1000;

// The text with control characters as escapes, and with quote and backslash escaped too when
// it is to go between quotes.
std::string escaped(std::string_view text, bool quoting) {
    std::string out;
    const bool hideTokenEnds = quoting && std::count_if(text.begin(), text.end(), [](char c) {
                                              return kTokenEnds.find(c) != std::string_view::npos;
                                          }) > kMostTokenEndsWritten;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (hideTokenEnds && kTokenEnds.find(c) != std::string_view::npos) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else if (quoting && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string yamlQuoted(std::string_view text) {
    return "\"" + escaped(text, true) + "\"";
}

std::string oneLine(std::string_view text) {
    return escaped(text, false);
}

std::string FlowStep::where() const {
    return file.string() + ":" + std::to_string(line);
}

namespace {

std::string where(const fs::path& path, int line) {
    return path.string() + ":" + std::to_string(line);
}

// A line of a text for a message: a mark's line, or the last line when the mark lies past it (the
// YAML library marks the end of a text that ends in a line break on the line after).
int lineIn(std::string_view text, const YAML::Mark& mark) {
    auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (text.empty() || text.back() != '\n') ++lines;
    return std::clamp(mark.line + 1, 1, std::max(lines, 1));
}

// The text handed to the YAML library a piece at a time, counting what could end a token (brackets,
// commas, colons, quotes, anchors, aliases and tags) since the parser last gave a value. The
// library keeps every token of a list or map in brackets until it knows whether the list is a
// key, so a bracketed list that never ends (or a nest of brackets) would be read whole into
// memory before any check could see it; the count stops it first.
class MeteredText : public std::streambuf {
public:
    static constexpr long kMostAhead = 100'000;
    struct TooMuchAhead {};

    explicit MeteredText(std::string_view text) : m_text(text) {}
    void valueGiven() { m_ahead = 0; }

protected:
    int_type underflow() override {
        if (m_next >= m_text.size()) return traits_type::eof();
        std::size_t size = std::min<std::size_t>(kPiece, m_text.size() - m_next);
        char* piece = const_cast<char*>(m_text.data() + m_next);
        for (std::size_t i = 0; i < size; ++i)
            if (kTokenEnds.find(piece[i]) != std::string_view::npos && ++m_ahead > kMostAhead)
                throw TooMuchAhead{};
        setg(piece, piece, piece + size);
        m_next += size;
        return traits_type::to_int_type(*piece);
    }

private:
    static constexpr std::size_t kPiece = 4096;
    std::string_view m_text;
    std::size_t m_next = 0;
    long m_ahead = 0;
};

// What the parser gives, looked at before anything is kept: where each document begins, how many
// values there are, and whether each quoted text is closed (the library takes a quote left open
// at the very end for a closed one).
class FlowScan : public YAML::EventHandler {
public:
    struct TooManyValues {
        YAML::Mark mark;
    };
    struct OpenQuote {
        YAML::Mark mark;
    };

    FlowScan(std::string_view text, MeteredText& metered) : m_text(text), m_metered(metered) {}

    std::vector<YAML::Mark> starts; // of each document's content
    YAML::Mark last;                // of the last value given

    void OnDocumentStart(const YAML::Mark&) override { m_open = true; }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override { value(mark); }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override { value(mark); }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t, const std::string&) override {
        value(mark);
        checkQuote(mark);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {
        value(mark);
    }
    void OnSequenceEnd() override { m_metered.valueGiven(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override {
        value(mark);
    }
    void OnMapEnd() override { m_metered.valueGiven(); }

private:
    void value(const YAML::Mark& mark) {
        m_metered.valueGiven();
        last = mark;
        if (++m_values > kMaximumFlowValues) throw TooManyValues{mark};
        if (m_open) starts.push_back(mark);
        m_open = false;
    }

    // A quoted text begins at its mark (after any anchor or tag) with its quote.
    void checkQuote(const YAML::Mark& mark) {
        if (mark.pos < 0 || static_cast<std::size_t>(mark.pos) >= m_text.size()) return;
        std::size_t at = static_cast<std::size_t>(mark.pos);
        char quote = m_text[at];
        if (quote != '"' && quote != '\'') return;
        for (std::size_t i = at + 1; i < m_text.size(); ++i) {
            if (quote == '"' && m_text[i] == '\\') {
                ++i;
            } else if (m_text[i] == quote) {
                // In single quotes, two quotes stand for one.
                if (quote == '\'' && i + 1 < m_text.size() && m_text[i + 1] == '\'') {
                    ++i;
                    continue;
                }
                return;
            }
        }
        throw OpenQuote{mark};
    }

    std::string_view m_text;
    MeteredText& m_metered;
    long m_values = 0;
    bool m_open = false;
};

// YAML nodes by identity, which an alias shares with its anchor: a list or map named again
// through an alias is the same node, and is looked at once however often it is named.
template <typename Value> class NodeTable {
public:
    Value* find(const YAML::Node& node) {
        auto bucket = m_buckets.find(node.Mark().pos);
        if (bucket == m_buckets.end()) return nullptr;
        for (auto& [key, value] : bucket->second)
            if (key.is(node)) return &value;
        return nullptr;
    }
    void add(const YAML::Node& node, Value value) {
        m_buckets[node.Mark().pos].emplace_back(node, std::move(value));
    }

private:
    // By where each node starts, so that only nodes at one place are compared.
    std::map<int, std::vector<std::pair<YAML::Node, Value>>> m_buckets;
};

// Keys are plain words and appear once in a map, everywhere in a document: a later "id" would
// otherwise hide an earlier one without a word.
bool checkMapKeys(const YAML::Node& node, const fs::path& path, std::string& error,
                  NodeTable<bool>& checked) {
    if (!node.IsSequence() && !node.IsMap()) return true;
    if (checked.find(node)) return true;
    checked.add(node, true);
    if (node.IsSequence()) {
        for (const YAML::Node& item : node)
            if (!checkMapKeys(item, path, error, checked)) return false;
    } else {
        std::unordered_set<std::string> seen;
        for (auto entry : node) {
            if (!entry.first.IsScalar()) {
                error =
                    where(path, lineOf(entry.first)) + ": a key must be a plain word, not a list or a map";
                return false;
            }
            const std::string& key = entry.first.Scalar();
            if (!seen.insert(key).second) {
                error = where(path, lineOf(entry.first)) + ": the key '" + oneLine(key) + "' appears twice";
                return false;
            }
            if (!checkMapKeys(entry.second, path, error, checked)) return false;
        }
    }
    return true;
}

// The YAML documents of a flow's text: a header and the steps, or the steps alone. A file that
// starts with "---" has no header, so its one document is the steps.
std::optional<std::vector<YAML::Node>> documentsOf(const std::string& text, const fs::path& path,
                                                   std::string& error) {
    if (std::size_t valid = validUTF8Prefix(text); valid < text.size()) {
        auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(valid), '\n') + 1;
        error = where(path, static_cast<int>(line)) + ": the file is not UTF-8 text";
        return std::nullopt;
    }
    bool headerless = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        headerless = line.compare(first, 3, "---") == 0;
        break;
    }
    const std::size_t most = headerless ? 1 : 2;
    std::vector<YAML::Node> documents;
    auto fail = [&](const YAML::Mark& mark, const std::string& what) {
        error = where(path, lineIn(text, mark)) + ": " + what;
        return std::nullopt;
    };
    // The whole text is looked at before it is loaded. The documents are counted, stopping at the
    // first one too many: on some malformed texts (a "," outside brackets) the parser gives empty
    // documents without reading on, and yaml-cpp's LoadAll would collect them for ever.
    MeteredText metered(text);
    FlowScan scan(text, metered);
    try {
        std::istream stream(&metered);
        stream.exceptions(std::ios::badbit);
        YAML::Parser parser(stream);
        for (std::size_t read = 0; read <= most && parser.HandleNextDocument(scan); ++read) {
        }
        if (scan.starts.size() > most)
            return fail(scan.starts[most],
                        "a flow holds a header, '---' and a list of steps; found another document");
        documents = YAML::LoadAll(text);
    } catch (const MeteredText::TooMuchAhead&) {
        // Named by the last value read before it, at the start of the list that runs on.
        return fail(
            scan.last,
            "a list or map in brackets runs on past " + std::to_string(MeteredText::kMostAhead) +
                " brackets, commas, colons and quotes: a bracket is not closed, or it nests too deep");
    } catch (const FlowScan::TooManyValues& e) {
        return fail(e.mark, "the file holds more than " + std::to_string(kMaximumFlowValues) + " values");
    } catch (const FlowScan::OpenQuote& e) {
        return fail(e.mark, "a quoted text is not closed");
    } catch (const YAML::DeepRecursion& e) {
        return fail(e.mark, "lists and maps nest too deep (" + std::to_string(e.depth()) + " levels)");
    } catch (const YAML::Exception& e) {
        // A quote left open with no line break after it stops the parser at the end of the text,
        // not at the quote; the text with the line break names the quote as any other open one.
        std::string open;
        if (e.msg == YAML::ErrorMsg::EOF_IN_SCALAR && !text.ends_with('\n') &&
            !documentsOf(text + "\n", path, open) &&
            open.find(": a quoted text is not closed") != std::string::npos) {
            error = open;
            return std::nullopt;
        }
        return fail(e.mark, "malformed YAML: " + e.msg);
    }
    NodeTable<bool> checked;
    for (const YAML::Node& document : documents)
        if (!checkMapKeys(document, path, error, checked)) return std::nullopt;
    if (headerless) documents.insert(documents.begin(), YAML::Node());
    return documents;
}

std::string tooManySteps(const std::string& stepName) {
    return stepName + ": the flow would run more than " + std::to_string(kMaximumFlowSteps) + " steps";
}

class Reader {
public:
    Reader(std::string& error, const std::map<std::string, std::string>& env) : m_error(error), m_env(&env) {}

    bool steps(const YAML::Node& list, const fs::path& file, int depth, std::vector<FlowStep>& out) {
        if (list.IsNull()) return true;
        if (!list.IsSequence()) return fail(file, lineOf(list), "the steps must be a list");
        // A step holds its sub-steps and cannot be moved without copying them (yaml-cpp's nodes
        // have no move), so the list grows once.
        out.reserve(out.size() + list.size());
        for (const YAML::Node& item : list) {
            FlowStep step;
            if (!this->step(item, file, depth, step)) return false;
            out.push_back(std::move(step));
        }
        return true;
    }

    // The steps of a sub-flow file, which has no header of its own.
    bool subflow(const FlowStep& runner, int depth, std::vector<FlowStep>& out) {
        const std::string& named =
            runner.argument.IsMap() ? runner.argument["file"].Scalar() : runner.argument.Scalar();
        fs::path path = named;
        if (path.is_relative()) path = runner.file.parent_path() / path;
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(path, ec);
        if (std::find(m_open.begin(), m_open.end(), canonical) != m_open.end())
            return fail(runner.file, runner.line, "runFlow: '" + oneLine(named) + "' runs itself");
        // A sub-flow that runs many times is read from its file once.
        auto read = m_files.find(canonical);
        if (read == m_files.end()) {
            std::string why;
            auto text = readTextFile(path, kLargestFlowFile, why);
            if (!text)
                return fail(runner.file, runner.line, "runFlow: '" + oneLine(path.string()) + "': " + why);
            auto documents = documentsOf(*text, path, m_error);
            if (!documents) return false;
            read = m_files.emplace(canonical, std::move(*documents)).first;
        }
        const std::vector<YAML::Node>& documents = read->second;
        if (documents.size() == 2 && !documents[0].IsNull())
            return fail(path, lineOf(documents[0]), "a sub-flow has no header: it runs under its caller's");
        if (documents.empty() || documents.back().IsNull() ||
            (documents.back().IsSequence() && documents.back().size() == 0))
            return fail(path, 1, "the sub-flow has no steps");
        m_open.push_back(canonical);
        bool ok = steps(documents.back(), path, depth, out);
        m_open.pop_back();
        return ok;
    }

    void open(const fs::path& path) {
        std::error_code ec;
        m_open.push_back(fs::weakly_canonical(path, ec));
    }

private:
    bool fail(const fs::path& path, int line, const std::string& what) {
        m_error = where(path, line) + ": " + what;
        return false;
    }

    bool step(const YAML::Node& item, const fs::path& file, int depth, FlowStep& step) {
        step.file = file;
        step.line = lineOf(item);
        if (item.IsScalar()) {
            step.name = item.Scalar(); // a step without argument, such as "- dump"
        } else if (item.IsMap() && item.size() == 1 && item.begin()->first.IsScalar()) {
            auto entry = *item.begin();
            step.name = entry.first.Scalar();
            step.argument = entry.second;
        } else {
            return fail(file, step.line, "each step is one 'name: argument' entry");
        }
        // Every step read runs at least once, so the limit holds while reading too, and before
        // a repeat's commands are read: aliases can make a small file read a list of steps
        // many times over, far past what memory holds, before the steps could be counted.
        if (m_read + stepsIn(item, depth) > kMaximumFlowSteps)
            return fail(file, step.line, tooManySteps(step.name));
        ++m_read;
        step.definition = findFlowStep(step.name);
        if (step.name.empty()) return fail(file, step.line, "a step has no name");
        if (!step.definition)
            return fail(file, step.line, oneLine(step.name) + ": unknown step" + suggestion(step.name));
        // Rebound, not assigned: assigning to a node writes through to the node it stands for,
        // which a sub-flow read again, or an alias, shares.
        if (auto put = withParameters(step.argument, *m_env, "commands", m_error))
            step.argument.reset(*put);
        else
            return fail(file, step.line, step.name + ": " + m_error);
        if (std::string problem = step.definition->check(step.argument); !problem.empty())
            return fail(file, step.line, step.name + ": " + problem);
        if (step.definition->nested == StepDefinition::Nested::None) return true;
        if (depth >= kMaximumFlowNesting)
            return fail(file, step.line,
                        step.name + ": repeats and sub-flows nest more than " +
                            std::to_string(kMaximumFlowNesting) + " deep");
        // A sub-flow's steps, and a runFlow's own, take the parameters it passes over its caller's.
        const std::map<std::string, std::string>* caller = m_env;
        std::map<std::string, std::string> passed;
        if (step.definition->nested == StepDefinition::Nested::File && step.argument.IsMap() &&
            step.argument["env"]) {
            passed = *m_env;
            for (auto entry : step.argument["env"])
                passed[entry.first.Scalar()] = entry.second.Scalar();
            m_env = &passed;
        }
        bool ok = step.argument.IsMap() && step.argument["commands"]
                      ? steps(step.argument["commands"], file, depth + 1, step.steps)
                      : subflow(step, depth + 1, step.steps);
        m_env = caller;
        return ok;
    }

    static std::string suggestion(const std::string& name) {
        std::vector<std::string_view> names;
        for (const StepDefinition& definition : flowSteps())
            names.push_back(definition.name);
        auto near = closestName(name, names);
        return near ? "; did you mean '" + *near + "'?" : "";
    }

    // How many steps reading item takes: itself and its repeat's commands (a sub-flow counts
    // as one until it is read). Each list of commands is counted once, as an alias shares its
    // node, and the count stops past the limit, so counting costs no more than the file's size.
    long stepsIn(const YAML::Node& item, int depth) {
        if (depth > kMaximumFlowNesting || !item.IsMap() || item.size() != 1) return 1;
        const YAML::Node argument = item.begin()->second;
        if (!argument.IsMap()) return 1;
        const YAML::Node commands = argument["commands"];
        if (!commands || !commands.IsSequence()) return 1;
        if (const long* counted = m_counted.find(commands)) return 1 + *counted;
        long count = 0;
        for (const YAML::Node& command : commands)
            count = std::min(count + stepsIn(command, depth + 1), kMaximumFlowSteps + 1);
        m_counted.add(commands, count);
        return 1 + count;
    }

    std::string& m_error;
    const std::map<std::string, std::string>* m_env; // the parameters the steps being read take
    std::vector<fs::path> m_open;                    // the files being read, to find a flow that runs itself
    long m_read = 0;           // steps read so far, sub-flows and repeated lists included
    NodeTable<long> m_counted; // lists of commands and their steps
    std::map<fs::path, std::vector<YAML::Node>> m_files; // sub-flows read, by canonical path
};

// How many steps the flow runs in all; the first step where the count passes the limit fails.
long countSteps(const std::vector<FlowStep>& steps, std::string& error) {
    long total = 0;
    for (const FlowStep& step : steps) {
        long count = 1;
        if (!step.steps.empty()) {
            count = countSteps(step.steps, error);
            if (!error.empty()) return 0;
            if (step.definition->nested == StepDefinition::Nested::Commands)
                count *= std::max(1L, step.argument["times"].as<long>());
        }
        total += count;
        if (count > kMaximumFlowSteps || total > kMaximumFlowSteps) {
            error = step.where() + ": " + tooManySteps(step.name);
            return 0;
        }
    }
    return total;
}

} // namespace

std::optional<Flow> parseFlowText(const std::string& text, const fs::path& path, std::string& error,
                                  const FlowReadOptions& options) {
    Flow flow;
    flow.path = path;
    auto documents = documentsOf(text, path, error);
    if (!documents) return std::nullopt;
    // Only steps, or only a header ending in "---" with no steps, or both.
    bool headerOnly = documents->size() == 1 && (*documents)[0].IsMap();
    if ((documents->size() == 2 || headerOnly) && !readFlowHeader((*documents)[0], flow, error))
        return std::nullopt;
    for (const auto& [name, value] : options.parameters)
        flow.env[name] = value;
    Reader reader(error, flow.env);
    reader.open(path);
    if (!documents->empty() && !headerOnly && !reader.steps(documents->back(), path, 0, flow.steps))
        return std::nullopt;
    if (flow.steps.empty()) {
        error = where(path, 1) + ": the flow has no steps";
        return std::nullopt;
    }
    countSteps(flow.steps, error);
    if (!error.empty()) return std::nullopt;
    return flow;
}

std::optional<Flow> parseFlow(const fs::path& path, std::string& error, const FlowReadOptions& options) {
    std::string why;
    auto text = readTextFile(path, kLargestFlowFile, why);
    if (!text) {
        error = path.string() + ": " + why;
        return std::nullopt;
    }
    return parseFlowText(*text, path, error, options);
}

} // namespace platform
