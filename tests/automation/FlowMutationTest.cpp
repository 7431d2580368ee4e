// Every bad flow file gets one clear "FILE:LINE: what is wrong" and a non-zero exit from the
// program, never a crash or a hang. The variants are made here from the project's own flows:
// each mutation makes a file that cannot pass, in its own way.

#include "run_program.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the program on a flow, its pictures beside it.
ProgramRun runFlow(const fs::path& flow) {
    // The picture folder lies inside the test's own work folder, so deleting that removes it too.
    return runProgram({"flow", "--output", (flow.parent_path() / "pictures").string(), flow.string()});
}

// Read in binary, so a mutation starts from the exact bytes of the project's flow.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where the steps of a flow begin: after its header's "---", if it has one.
std::size_t stepsStart(const std::string& text) {
    auto separator = text.find("\n---\n");
    // The 5 is the length of the separator with both its line breaks: in "a: 1\n---\n- dump" it is
    // found at 4 and the steps start at 9.
    if (separator != std::string::npos) return separator + 5;
    // A text that opens with the separator has an empty header and its steps start at 4; without a
    // separator they start at 0.
    return text.rfind("---\n", 0) == 0 ? 4 : 0;
}

// Puts the step ahead of the flow's own steps, so the reader and the runner meet it first. The
// step may span several lines; the closing line break is added here.
std::string insertStep(const std::string& text, const std::string& step) {
    std::size_t at = stepsStart(text);
    return text.substr(0, at) + step + "\n" + text.substr(at);
}

// Replaces the first match of pattern; nothing when there is none, so the mutation is skipped.
std::optional<std::string> replaceFirst(const std::string& text, const std::string& pattern,
                                        const std::string& with) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern))) return std::nullopt;
    // The replacement runs again on the matched piece alone, so that $1 in it expands to the
    // captured text while the rest of the file stays untouched.
    return match.prefix().str() + std::regex_replace(match.str(), std::regex(pattern), with) +
           match.suffix().str();
}

// One way to spoil a flow. The name appears in the failure trace, and apply returns nothing when
// the flow has no place for this change.
struct Mutation {
    const char* name;
    std::function<std::optional<std::string>(const std::string&)> apply;
};

const std::vector<Mutation>& mutations() {
    // Built on first use and kept for the life of the process, so the returned reference stays
    // valid.
    static const std::vector<Mutation> all = {
        {"an unknown step",
         [](auto& t) { return replaceFirst(t, R"(\n- (tapOn|selectTab|wait):)", "\n- tapOff:"); }},
        {"a wait of the wrong type",
         [](auto& t) { return replaceFirst(t, R"(- wait: ([0-9.]+))", "- wait: [$1]"); }},
        {"a selector of the wrong type",
         [](auto& t) { return replaceFirst(t, R"(- tapOn: \{[^}\n]*\})", "- tapOn: [1, 2]"); }},
        {"a text check without its text",
         [](auto& t) {
             // Keeps the selector and drops the text: {id: lblAmount, text: $4} becomes {id:
             // lblAmount}.
             return replaceFirst(t, R"(- assertText: \{id: ([^,}]*), text: [^}\n]*\})",
                                 "- assertText: {id: $1}");
         }},
        {"a deleted argument",
         [](auto& t) { return replaceFirst(t, R"(- selectTab: [0-9]+)", "- selectTab:"); }},
        {"a list as a step's name", [](auto& t) { return std::optional(insertStep(t, "- {[tapOn]: Add}")); }},
        {"a list as a header key",
         [](auto& t) { return std::optional("? [locale]\n: en_US\n---\n" + t.substr(stepsStart(t))); }},
        {"a key twice",
         [](auto& t) { return std::optional(insertStep(t, "- tapOn: {id: lblAmount, id: lblPrice}")); }},
        {"deep nesting",
         [](auto& t) {
             // The brackets balance, so the text is well formed and its depth is what must be
             // refused.
             return std::optional(
                 insertStep(t, "- tapOn: " + std::string(3000, '[') + std::string(3000, ']')));
         }},
        {"a huge wait", [](auto& t) { return std::optional(insertStep(t, "- wait: 1e400")); }},
        {"a huge count",
         [](auto& t) { return std::optional(insertStep(t, "- eraseText: 99999999999999999999")); }},
        {"a wait that is not a number", [](auto& t) { return std::optional(insertStep(t, "- wait: .nan")); }},
        {"an infinite slider value",
         [](auto& t) { return std::optional(insertStep(t, "- setSlider: {id: slider, value: .inf}")); }},
        {"a tiny screenshot scale",
         [](auto& t) { return std::optional(insertStep(t, "- screenshot: {path: x.png, scale: 1e-300}")); }},
        {"invalid UTF-8", [](auto& t) { return std::optional(insertStep(t, "- inputText: \"\xFF\xFE\"")); }},
        {"a byte-order mark inside",
         [](auto& t) { return std::optional(insertStep(t, "- wait: 0\n\xEF\xBB\xBF- wait: 0")); }},
        {"a truncated map",
         [](auto& t) -> std::optional<std::string> {
             // Cuts the file just after the first brace among the steps; the search starts past
             // the header so that a map there is not the one cut.
             auto brace = t.find('{', stepsStart(t));
             if (brace == std::string::npos) return std::nullopt;
             return t.substr(0, brace + 1);
         }},
        {"an unknown locale",
         [](auto& t) { return std::optional("locale: xx_QQ\n---\n" + t.substr(stepsStart(t))); }},
        {"an unknown header key",
         [](auto& t) { return std::optional("colour: red\n---\n" + t.substr(stepsStart(t))); }},
        {"a repeat without commands",
         [](auto& t) { return std::optional(insertStep(t, "- repeat: {times: 2}")); }},
        {"a missing sub-flow",
         [](auto& t) { return std::optional(insertStep(t, "- runFlow: nowhere/at-all.yaml")); }},
        {"a sub-flow that runs itself",
         [](auto& t) { return std::optional(insertStep(t, "- runFlow: mutated.yaml")); }},
        {"a parameter no one sets",
         [](auto& t) {
             // In a replacement $$ stands for one dollar sign, so this writes ${NOBODY}. The
             // pattern stops before the closing brace, which leaves any further keys in place:
             // {id: btnPay, tag: 5} becomes {id: "${NOBODY}", tag: 5}.
             return replaceFirst(t, R"(- tapOn: \{id: ([^,}\n]*))", "- tapOn: {id: \"$${NOBODY}\"");
         }},
        {"a condition on nothing",
         [](auto& t) {
             // The selector is a map without keys, so there is nothing the condition could look
             // for.
             return std::optional(insertStep(t, "- runFlow: {when: {visible: {}}, commands: [dump]}"));
         }},
        {"a wait for ever",
         [](auto& t) { return std::optional(insertStep(t, "- waitUntil: {visible: Add, timeout: .inf}")); }},
        {"a step that fails",
         [](auto& t) { return std::optional(insertStep(t, "- assertScreen: NoSuchScreen")); }},
        {"no steps", [](auto& t) { return std::optional(t.substr(0, stepsStart(t))); }},
    };
    return all;
}

// Applies each mutation to each flow, runs the program on the result, and expects status 1 with an
// error that opens with the file and a line number.
TEST(FlowMutations, EveryBadFileGetsItsLineAndAFailingStatus) {
    fs::path work = fs::temp_directory_path() / ("orvalo-mutations-" + std::to_string(getpid()));
    fs::create_directories(work);
    // Flows of every kind: with and without a header, with taps, typing, keys, sliders and sub-flows.
    const std::vector<fs::path> flows = {
        fs::path(ORVALO_FLOWS) / "addcash_custom.yaml", fs::path(ORVALO_FLOWS) / "cashout_standard.yaml",
        fs::path(ORVALO_FLOWS) / "keys_and_gestures.yaml", fs::path(ORVALO_FLOWS) / "pay.yaml",
        fs::path(ORVALO_FLOWS) / "tabs.yaml"};
    // The work folder's path becomes part of a pattern, so characters with a meaning there get a
    // backslash first: a dot turns into \. and matches just a dot.
    const std::regex located(
        "^" + std::regex_replace(work.string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
        R"(/mutated\.yaml:[0-9]+: )");
    int variants = 0;
    for (const fs::path& flow : flows) {
        // Mutations start from this text, not from the previous variant, so a file is spoilt in
        // one way at a time.
        std::string original = read(flow);
        for (const Mutation& mutation : mutations()) {
            auto mutated = mutation.apply(original);
            if (!mutated) continue;
            ++variants;
            // The name is fixed: the mutation that makes a flow run itself refers to mutated.yaml,
            // and the pattern above expects it in the error.
            fs::path file = work / "mutated.yaml";
            // Replaces the previous variant. Binary mode writes the deliberately invalid bytes as
            // they are.
            std::ofstream(file, std::ios::binary) << *mutated;
            ProgramRun outcome = runFlow(file);
            SCOPED_TRACE(flow.filename().string() + " with " + mutation.name);
            ASSERT_TRUE(outcome.finished) << "it hangs";
            // A negative status carries the signal that ended the program: -11 is reported as
            // signal 11.
            EXPECT_GE(outcome.status, 0) << "it crashes with signal " << -outcome.status;
            // A bad flow is a failed run, status 1, unlike the usage errors' 2.
            EXPECT_EQ(outcome.status, 1) << outcome.errors;
            EXPECT_TRUE(std::regex_search(outcome.errors, located)) << outcome.errors;
        }
    }
    // Twenty mutations yield a variant whatever the text, which over five flows makes 100; those
    // that look for a pattern add to that where it occurs. Dropping a flow or one of the twenty
    // means going over this number again.
    EXPECT_GE(variants, 100);
    fs::remove_all(work);
}

} // namespace
