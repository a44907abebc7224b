// Keeps the resource library non-empty; the embedded files are added to it by qt_add_resources.
namespace {
[[maybe_unused]] const int resourcesAnchor = 0;
}
