#pragma once
// The help articles in tree order: text, topic (the string whose text is the
// page's file name; 0 for a heading without a page), depth (0 for the
// root), the image and selected image (headings with children 1 and 3,
// leaves 0 and 2) and one further word (set on the root only).

#include <span>

#include "platform/ui/UiDefs.h"

struct HelpArticle {
    const char* text;
    UINT topic;
    int depth;
    int image;
    int selectedImage;
    int extra;
};

std::span<const HelpArticle> HelpArticles();
