// A flow's header (locale, time zone, start time, seed, tags and parameters) and the parameters
// put into its steps.

#include "platform/automation/Flow.h"
#include "platform/automation/FlowSteps.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform {

namespace {

// A comma or white space inside makes it more than one word: "smoke" is a tag, "pay now" and an
// empty text are not.
bool isTag(const std::string& word) {
    return !word.empty() && word.find_first_of(", \t\r\n") == std::string::npos;
}

// tags: a word, or a list of words.
std::string readTags(const YAML::Node& value, std::vector<std::string>& tags) {
    const char* expected = "tags must be a list of words, such as [smoke, pay]";
    if (value.IsScalar()) {
        if (!isTag(value.Scalar())) return expected;
        // A single word replaces the list, while the items of a sequence are added to it. An empty
        // sequence is no error and adds nothing.
        tags = {value.Scalar()};
        return {};
    }
    if (!value.IsSequence()) return expected;
    for (const YAML::Node& tag : value) {
        if (!tag.IsScalar() || !isTag(tag.Scalar())) return expected;
        tags.push_back(tag.Scalar());
    }
    return {};
}

// Values are kept as the text written, so 007 stays "007". A name with nothing after its colon has
// a null value, which isn't a scalar and is refused; an empty quoted text is accepted.
std::string readEnv(const YAML::Node& value, std::map<std::string, std::string>& env) {
    if (!value.IsMap()) return "env must be a map of NAME: VALUE";
    for (auto entry : value) {
        const std::string& name = entry.first.Scalar();
        if (!isParameterName(name))
            return "env: '" + oneLine(name) +
                   "' is not a parameter name (letters, digits and _, not starting with a digit)";
        if (!entry.second.IsScalar()) return "env: " + name + " must be a plain value";
        env[name] = entry.second.Scalar();
    }
    return {};
}

std::string readSeed(const YAML::Node& value, Flow& flow) {
    const std::string& text = value.Scalar();
    std::uint64_t seed = 0;
    // from_chars takes neither a sign nor leading spaces for an unsigned number, and reports one
    // too large for 64 bits. The check on end refuses what it leaves unread, as in "12abc".
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (status != std::errc() || end != text.data() + text.size() || text.empty())
        return "seed must be a whole number from 0 to 18446744073709551615";
    flow.seed = seed;
    return {};
}

// One key of the header; what is wrong with it, or an empty text.
std::string readHeaderKey(const std::string& key, const YAML::Node& value, int line, Flow& flow) {
    // tags and env come before the check for a plain value, because they take lists and maps.
    if (key == "tags") return readTags(value, flow.tags);
    if (key == "env") return readEnv(value, flow.env);
    static const std::vector<std::string_view> keys = {"locale", "timeZone", "now", "seed", "tags", "env"};
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        auto near = closestName(key, keys);
        return "unknown header key '" + oneLine(key) +
               "' (expected locale, timeZone, now, seed, tags or env)" +
               (near ? "; did you mean '" + *near + "'?" : "");
    }
    if (!value.IsScalar()) return oneLine(key) + " must be a plain value";
    if (key == "locale") {
        flow.locale = value.Scalar();
        flow.localeLine = line;
    } else if (key == "timeZone") {
        flow.timeZone = value.Scalar();
        flow.timeZoneLine = line;
    } else if (key == "now") {
        flow.now = value.Scalar();
        flow.nowLine = line;
    } else {
        // Only seed is left here: the list of keys has turned unknown ones away and the branches
        // above took the others. A key added to that list needs a branch of its own, or it would
        // be read as a seed.
        flow.seedLine = line;
        return readSeed(value, flow);
    }
    return {};
}

// The text with its ${NAME}s replaced; nothing, with error, at the first unknown name.
std::optional<std::string> replaced(const std::string& text, const std::map<std::string, std::string>& env,
                                    std::string& error) {
    std::string out;
    // from is the first character not yet copied. In "Hi ${NAME}!" with NAME set to Ann, at is 3
    // and end is 9: "Hi " is copied, from becomes 10, "Ann" is added, and the return adds "!". The
    // search goes on in the original text, so a ${...} inside a value put in stays as it is.
    std::size_t from = 0;
    for (std::size_t at = text.find("${"); at != std::string::npos; at = text.find("${", from)) {
        std::size_t end = text.find('}', at + 2);
        // An opening without its closing brace is plain text, and the return copies it with the
        // rest.
        if (end == std::string::npos) break;
        std::string name = text.substr(at + 2, end - at - 2);
        out += text.substr(from, at - from);
        from = end + 1;
        // Braces around something that can't be a name, such as "${a b}", are kept as written and
        // are no error.
        if (!isParameterName(name)) {
            out += text.substr(at, end + 1 - at);
            continue;
        }
        auto value = env.find(name);
        if (value == env.end()) {
            error = "${" + name +
                    "} names no parameter (the header's env, orvalo flow -e and runFlow's env set them)";
            return std::nullopt;
        }
        out += value->second;
    }
    return out + text.substr(from);
}

// Whether a text in node names a parameter. A step's argument is a few levels deep; the search
// stops after a number of texts that no step's argument holds, so that aliases cannot make it
// look at the same lists over and over.
bool namesParameters(const YAML::Node& node, const char* skipped, long& budget) {
    // Each node visited takes one from a budget shared by the whole substitution. Once it is spent
    // the answer is false whatever the node holds, so the caller has to look at the budget before
    // believing it.
    if (--budget < 0) return false;
    if (node.IsScalar()) return node.Scalar().find("${") != std::string::npos;
    if (node.IsSequence()) {
        for (const YAML::Node& item : node)
            if (namesParameters(item, nullptr, budget)) return true;
    } else if (node.IsMap()) {
        for (auto entry : node)
            if (!(skipped && entry.first.Scalar() == skipped) &&
                namesParameters(entry.second, nullptr, budget))
                return true;
    }
    return false;
}

// Builds new nodes only along the paths that name a parameter and hands the others back as they
// are. Each level searches its own part again, so a deeply nested text is counted against the
// budget more than once.
std::optional<YAML::Node> substituted(const YAML::Node& node, const std::map<std::string, std::string>& env,
                                      const char* skipped, long& budget, std::string& error) {
    // Most steps name none: they keep their own node, which aliases may share.
    bool names = node && namesParameters(node, skipped, budget);
    // This comes before names is used: a search cut short also says false, and the argument would
    // pass with its parameters unreplaced.
    if (budget < 0) {
        error = "the argument holds too many values to put parameters in";
        return std::nullopt;
    }
    if (!names) return node;
    if (node.IsScalar()) {
        auto text = replaced(node.Scalar(), env, error);
        if (!text) return std::nullopt;
        // The text goes into a new node, since writing to the old one would change it wherever an
        // alias shares it.
        return YAML::Node(*text);
    }
    YAML::Node copy(node.Type());
    for (auto entry : node) {
        // A yaml-cpp iterator gives one type for both kinds: a pair for a map and a node for a
        // sequence, hence the cast.
        const YAML::Node& value = node.IsMap() ? entry.second : static_cast<const YAML::Node&>(entry);
        // The skipped entry goes over with its ${...} untouched. Only the outermost map can skip
        // one, as the calls for nested values pass no key.
        bool keep = node.IsMap() && skipped && entry.first.Scalar() == skipped;
        auto put = keep ? std::optional<YAML::Node>(value) : substituted(value, env, nullptr, budget, error);
        if (!put) return std::nullopt;
        if (node.IsMap())
            copy[entry.first.Scalar()] = *put;
        else
            copy.push_back(*put);
    }
    return copy;
}

} // namespace

bool isParameterName(std::string_view name) {
    // The casts matter because std::isdigit and std::isalnum are undefined for a negative char,
    // which a byte beyond ASCII can be.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)); });
}

// Reads the keys in order and stops at the first problem, with error naming the flow's path and
// the key's line. Keys read before it have already been set in flow. An empty header is null and
// leaves the flow as it was.
bool readFlowHeader(const YAML::Node& node, Flow& flow, std::string& error) {
    auto fail = [&](int line, const std::string& what) {
        error = flow.path.string() + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    if (node.IsNull()) return true;
    if (!node.IsMap())
        return fail(lineOf(node), "the header must be a map of locale, timeZone, now, seed, tags and env");
    for (auto entry : node) {
        if (!entry.first.IsScalar()) return fail(lineOf(entry.first), "a header key must be a word");
        int line = lineOf(entry.first);
        if (std::string problem = readHeaderKey(entry.first.Scalar(), entry.second, line, flow);
            !problem.empty())
            return fail(line, problem);
    }
    return true;
}

std::optional<YAML::Node> withParameters(const YAML::Node& node,
                                         const std::map<std::string, std::string>& env, const char* skipped,
                                         std::string& error) {
    // The budget starts afresh with each call, so a large argument doesn't use up that of the
    // next.
    long budget = 10'000;
    return substituted(node, env, skipped, budget, error);
}

} // namespace platform
