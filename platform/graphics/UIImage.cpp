#include "platform/graphics/UIImage.h"

#include "platform/graphics/Bitmap.h"

struct UIImage::Content {
    std::string assetName;
    std::vector<std::string> drawnTexts;
    std::shared_ptr<platform::Bitmap> bitmap;
    CGSize size;
    double scale = 1;
};

UIImage::UIImage(std::shared_ptr<const Content> content, UIImageRenderingMode mode)
    : m_content(std::move(content)), m_renderingMode(mode) {}
UIImage::~UIImage() = default;

std::shared_ptr<UIImage> UIImage::imageNamed(std::string_view) {
    return nullptr;
}
std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string&) {
    return nullptr;
}
std::shared_ptr<UIImage> UIImage::fromSurface(std::shared_ptr<platform::Bitmap> bitmap,
                                              std::vector<std::string> drawnTexts) {
    auto content = std::make_shared<Content>();
    content->size = bitmap->pointSize();
    content->scale = bitmap->scale();
    content->bitmap = std::move(bitmap);
    content->drawnTexts = std::move(drawnTexts);
    return std::make_shared<UIImage>(std::move(content));
}

CGSize UIImage::size() const {
    return m_content->size;
}
double UIImage::scale() const {
    return m_content->scale;
}
std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    return std::make_shared<UIImage>(m_content, mode);
}
const std::string& UIImage::assetName() const {
    return m_content->assetName;
}
const std::vector<std::string>& UIImage::drawnTexts() const {
    return m_content->drawnTexts;
}
bool UIImage::isVector() const {
    return !m_content->bitmap;
}
std::shared_ptr<platform::Bitmap> UIImage::bitmap() const {
    return m_content->bitmap;
}
void UIImage::draw(platform::GraphicsContext&, const CGRect&, std::optional<UIColor>) const {}
bool UIImage::writePNG(const std::string&, double, std::string* error) const {
    if (error) *error = "not implemented";
    return false;
}
