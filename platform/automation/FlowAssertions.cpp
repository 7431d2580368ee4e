/*
 * Carries out the flow steps that check the running app or picture it: its screen, views, texts,
 * tab images, focus and accessibility. A step's method answers with an empty string when the step
 * holds, and otherwise with the message of its failure. Arguments are unpacked here without a
 * second check, since a flow's steps are checked when it is read. The picture steps render through
 * the host, write the file, and then tell the run's report which pictures belong to the step.
 */
#include "platform/automation/AccessibilityAudit.h"
#include "platform/automation/FlowReport.h"
#include "platform/automation/FlowRunner.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/automation/Monkey.h"
#include "platform/automation/ViewDump.h"
#include "platform/automation/ViewQuery.h"
#include "platform/automation/flow_arguments.h"
#include "platform/automation/output_paths.h"
#include "platform/foundation/number_text.h"
#include "platform/graphics/image_diff.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITabBarItem.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <cstdio>
#include <filesystem>
namespace platform {

namespace fs = std::filesystem;
using namespace flow_arguments;

namespace {

// Empty once the PNG is written, otherwise the reason it was not; callers pass that text on as the
// step's failure.
std::string writePicture(const Bitmap& picture, const fs::path& path) {
    return writeInPlace(
        path, [&](const std::string& file, std::string& error) { return picture.writePNG(file, &error); });
}

} // namespace

// Compares class names exactly. With no top screen the name is "none", so a step that expects
// "none" passes then.
std::string FlowRunner::assertScreen(const FlowStep& step) {
    auto top = topScreen();
    std::string actual = top ? top->className() : "none";
    if (actual != step.argument.Scalar()) return "expected " + step.argument.Scalar() + ", found " + actual;
    return {};
}

std::string FlowRunner::assertVisible(const FlowStep& step) {
    std::string error;
    // The error goes unread and the selector is used directly: an argument that does not parse was
    // refused when the flow was read.
    auto selector = parseSelector(step.argument, {}, error);
    if (anyVisible(*selector)) return {};
    return "nothing matching " + selector->describe() + " is visible";
}

// The failure names the view that was found rather than the selector, so a broad selector still
// tells which view is in the way.
std::string FlowRunner::assertNotVisible(const FlowStep& step) {
    std::string error;
    auto selector = parseSelector(step.argument, {}, error);
    std::shared_ptr<UIView> shown;
    if (anyVisible(*selector, &shown)) return describeView(*shown) + " is visible";
    return {};
}

std::string FlowRunner::assertText(const FlowStep& step) {
    std::string expected = step.argument["text"].Scalar();
    std::string error;
    auto view = findOne(step.argument, {"text"}, error);
    if (!view) return error;
    auto actual = displayedText(*view);
    // Showing no text differs from showing an empty one: expecting "" fails here, but passes for a
    // view whose text is "".
    if (!actual) return describeView(*view) + " shows no text";
    if (*actual != expected) return "expected " + inQuotes(expected) + ", found " + inQuotes(*actual);
    return {};
}

std::string FlowRunner::assertTabImages(const FlowStep& step) {
    // Counts from 0: with three tabs, 2 is the last and 3 gives "there is no tab 3".
    long index = *readWhole(step.argument["index"]);
    auto tabs = std::dynamic_pointer_cast<UITabBarController>(window()->rootViewController());
    if (!tabs) return "the window's root is not a tab bar controller";
    auto controllers = tabs->viewControllers();
    if (index >= static_cast<long>(controllers.size())) return "there is no tab " + std::to_string(index);
    auto item = controllers[static_cast<size_t>(index)]->tabBarItem();
    for (const char* which : {"normal", "selected"}) {
        // An image the step does not name is not compared, so a step may check just one of the
        // two.
        if (!step.argument[which]) continue;
        std::string expected = step.argument[which].Scalar();
        std::string actual =
            imageDescription(std::string(which) == "normal" ? item->image() : item->selectedImage());
        if (actual != expected)
            return std::string(which) + " image: expected " + inQuotes(expected) + ", found " +
                   inQuotes(actual);
    }
    return {};
}

std::string FlowRunner::screenshot(const FlowStep& step) {
    const YAML::Node& argument = step.argument;
    // The argument is either the path alone, drawn at scale 1, or a map with the path and an
    // optional scale.
    fs::path path = argument.IsScalar() ? argument.Scalar() : argument["path"].Scalar();
    double scale = argument.IsMap() ? readNumber(argument["scale"]).value_or(1) : 1;
    std::string why;
    auto target = outputPath(path, why);
    if (!target) return why;
    std::string written = writePicture(*m_host.render(scale), *target);
    if (written.empty()) notePicture("screenshot", *target);
    return written;
}

// Does nothing in a run without a report, so callers need not ask.
void FlowRunner::notePicture(const char* kind, const fs::path& path) {
    if (m_options.report) m_options.report->picture(kind, path);
}

std::string FlowRunner::assertScreenshot(const FlowStep& step) {
    const YAML::Node& argument = step.argument;
    fs::path reference = argument.IsScalar() ? argument.Scalar() : argument["path"].Scalar();
    // A relative reference counts from the folder of the file the step is written in, so a
    // sub-flow finds its own pictures whichever flow runs it.
    if (reference.is_relative()) reference = step.file.parent_path() / reference;
    double scale = argument.IsMap() ? readNumber(argument["scale"]).value_or(1) : 1;
    // A share, not a percentage: 0.01 lets 1 % differ. Without one, the difference must be 0.
    double tolerance = argument.IsMap() ? readNumber(argument["tolerance"]).value_or(0) : 0;
    auto actual = m_host.render(scale);
    // Comes before the reference is read, so a reference that does not exist yet can be made.
    // Nothing is compared in such a run.
    if (m_options.updateReferences) {
        std::string written = writePicture(*actual, reference);
        if (written.empty()) notePicture("reference", reference);
        return written;
    }

    // Pictures of a mismatch go beside the reference, or into the flow's output folder.
    std::string stem = reference.stem().string(), why;
    // Beside the reference, home.png gives home.actual.png and home.diff.png. The output folder is
    // used only when one is set and a flow is running.
    bool beside = !m_options.outputDirectory || !m_flow;
    auto actualPath =
        beside ? reference.parent_path() / (stem + ".actual.png") : outputPath(stem + ".actual.png", why);
    auto diffPath =
        beside ? reference.parent_path() / (stem + ".diff.png") : outputPath(stem + ".diff.png", why);
    // Only outputPath can leave these empty, and it then gives the reason in why.
    if (!actualPath || !diffPath) return why;

    std::string error;
    auto expected = Bitmap::readPNG(reference.string(), scale, &error);
    if (!expected) return "cannot read the reference " + error;
    // Pictures of different sizes fail whatever the tolerance, and only the actual picture is
    // written, as there is no difference to draw.
    if (expected->width() != actual->width() || expected->height() != actual->height()) {
        std::string written = writePicture(*actual, *actualPath);
        notePicture("expected", reference);
        if (written.empty()) notePicture("actual", *actualPath);
        return "the reference " + reference.string() + " is " + std::to_string(expected->width()) + " × " +
               std::to_string(expected->height()) + " pixels, the window at scale " + shortestText(scale) +
               " is " + std::to_string(actual->width()) + " × " + std::to_string(actual->height()) +
               (written.empty() ? "; wrote " + actualPath->string() : "; " + written);
    }
    ImageDifference difference = compareImages(*expected, *actual);
    if (difference.share() <= tolerance) return {};
    std::string written = writePicture(*actual, *actualPath);
    // The difference is written only after the actual picture, so written keeps the first failure.
    // The report gets both pictures or neither, while the message below still gives the pixel
    // counts.
    if (written.empty()) written = writePicture(*difference.diff, *diffPath);
    notePicture("expected", reference);
    if (written.empty()) {
        notePicture("actual", *actualPath);
        notePicture("difference", *diffPath);
    }
    char share[32];
    // A share of 0.0125 reads "1.250 %".
    std::snprintf(share, sizeof share, "%.3f %%", difference.share() * 100);
    return std::to_string(difference.differing) + " of " + std::to_string(difference.total) + " pixels (" +
           share + ") differ from " + reference.string() + " (tolerance " + shortestText(tolerance) + ")" +
           (written.empty() ? "; wrote " + actualPath->string() + " and " + diffPath->string()
                            : "; " + written);
}

std::string FlowRunner::assertInvariants(const FlowStep&) {
    return checkInvariants(*window(), m_options.checks);
}

std::string FlowRunner::assertFocused(const FlowStep& step) {
    auto focused = window()->keyboardFocus().focused();
    // No focus and a focused view without a label both give "", so a step expecting "" passes in
    // either case.
    std::string actual = focused ? (*focused)->accessibilityLabel().value_or("") : "";
    const std::string& expected = step.argument.Scalar();
    if (actual == expected) return {};
    if (!focused) return "expected focus on " + inQuotes(expected) + ", but nothing has focus";
    return "expected focus on " + inQuotes(expected) + ", found it on " + inQuotes(actual);
}

std::string FlowRunner::assertAccessible(const FlowStep&) {
    auto findings = auditScreen(*window());
    // Findings marked as known do not fail the step, and are left out of the count and the list.
    std::erase_if(findings, [](const AccessibilityFinding& finding) { return finding.known != nullptr; });
    if (findings.empty()) return {};
    return std::to_string(findings.size()) + " finding" + (findings.size() == 1 ? "" : "s") + " on " +
           (topScreen() ? topScreen()->className() : std::string("the window")) + ":\n" +
           describeFindings(findings);
}

// Writes the view tree to the run's output and never fails the step.
std::string FlowRunner::dump(const FlowStep&) {
    dumpViewTree(*window(), m_out);
    return {};
}

} // namespace platform
