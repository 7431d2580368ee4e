/*
 * Decides which flow files run and which files a flow depends on, by parsing flows and walking
 * their trees of steps. The names given are first widened to files, then each file is parsed so
 * that the sub-flows reached can be set against the files that came from folders, and last the
 * tags are applied. Paths are compared through pathKey, so both walks store what they find in that
 * form.
 */
#include "platform/automation/FlowSelection.h"

#include "platform/automation/FlowSteps.h"

#include <algorithm>
#include <optional>
#include <set>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The files of the steps' sub-flows, and of those inside them.
void collectSubflows(const std::vector<FlowStep>& steps, std::set<fs::path>& out) {
    for (const FlowStep& step : steps) {
        // Nested::File covers inline commands too; a first step whose file differs from the
        // caller's shows that the steps came from another file. The empty test must come first, as
        // front() needs an element.
        if (step.definition->nested == StepDefinition::Nested::File && !step.steps.empty() &&
            step.steps.front().file != step.file)
            out.insert(pathKey(step.steps.front().file));
        collectSubflows(step.steps, out);
    }
}

// The references the steps compare screenshots with.
void collectReferences(const std::vector<FlowStep>& steps, std::set<fs::path>& out) {
    for (const FlowStep& step : steps) {
        if (step.name == "assertScreenshot") {
            fs::path reference =
                step.argument.IsScalar() ? step.argument.Scalar() : step.argument["path"].Scalar();
            // A relative reference is taken from the folder of the file that holds the step:
            // home.png in flows/login/a.yaml gives flows/login/home.png, even when a flow
            // elsewhere calls it.
            out.insert(pathKey(reference.is_relative() ? step.file.parent_path() / reference : reference));
        }
        collectReferences(step.steps, out);
    }
}

// The flow files directly in a folder, in name order.
std::vector<fs::path> flowsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives no entries instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".yaml" && entry.is_regular_file(ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool chosenByTags(const Flow& flow, const std::vector<std::string>& include,
                  const std::vector<std::string>& exclude) {
    auto carries = [&](const std::vector<std::string>& tags) {
        return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) {
            return std::find(flow.tags.begin(), flow.tags.end(), tag) != flow.tags.end();
        });
    };
    // Excluded tags win: with smoke included and slow excluded, a flow that carries both is
    // refused.
    return (include.empty() || carries(include)) && !carries(exclude);
}

} // namespace

fs::path pathKey(const fs::path& path) {
    std::error_code ec;
    return fs::weakly_canonical(path, ec);
}

FlowSelection selectFlows(const std::vector<std::string>& named, const FlowReadOptions& read,
                          const std::vector<std::string>& includeTags,
                          const std::vector<std::string>& excludeTags) {
    std::vector<std::string> files;
    std::set<fs::path> fromFolders; // the files a folder stood for
    for (const std::string& name : named) {
        std::error_code ec;
        if (!fs::is_directory(name, ec)) {
            files.push_back(name);
            continue;
        }
        for (const fs::path& file : flowsIn(name)) {
            files.push_back(file.string());
            fromFolders.insert(pathKey(file));
        }
    }
    bool tagged = !includeTags.empty() || !excludeTags.empty();
    if (fromFolders.empty() && !tagged) return {files, 0};

    std::vector<std::optional<Flow>> flows;
    std::set<fs::path> reached;
    for (const std::string& file : files) {
        std::string error;
        // One entry per file, empty for a flow that cannot be read, so that flows[i] belongs to
        // files[i] below.
        flows.push_back(parseFlow(file, error, read));
        if (flows.back()) collectSubflows(flows.back()->steps, reached);
    }
    FlowSelection selection;
    for (std::size_t i = 0; i < files.size(); ++i) {
        fs::path path = pathKey(files[i]);
        // This needs the whole of reached, hence the second loop: a sub-flow may sort before its
        // caller.
        if (fromFolders.count(path) && reached.count(path)) continue;
        if (flows[i] && !chosenByTags(*flows[i], includeTags, excludeTags)) {
            ++selection.leftOutByTags;
            continue;
        }
        selection.files.push_back(files[i]);
    }
    return selection;
}

std::vector<fs::path> flowDependencies(const fs::path& file, const FlowReadOptions& read) {
    std::set<fs::path> files{pathKey(file)};
    std::string error;
    if (auto flow = parseFlow(file, error, read)) {
        collectSubflows(flow->steps, files);
        collectReferences(flow->steps, files);
    }
    // The set gives each file once and in path order, so the flow itself need not come first.
    return {files.begin(), files.end()};
}

} // namespace platform
