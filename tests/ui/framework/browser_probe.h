#pragma once

// What a command that opens a web page does with and without a browser: runs it once with a
// browser that starts and once with none, and checks that it asked to open the page both times
// and that only the second showed a box, titled `title`, that gives the page's address.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/framework/dialog_ids.h"
#include "ui/framework/message_box.h"
#include "ui/framework/shell.h"

inline void expectAddressBoxOnlyWithoutBrowser(const std::function<void()>& command,
                                               const std::wstring& title) {
    for (const bool browserStarts : {true, false}) {
        SCOPED_TRACE(browserStarts ? "a browser starts" : "no browser starts");
        std::vector<std::wstring> opened;
        std::vector<MessageBoxRequest> boxes;
        const OpenUrlHook previousUrl = setOpenUrlHook([&](const std::wstring& url) {
            opened.push_back(url);
            return browserStarts;
        });
        const MessageBoxHook previousBox = setMessageBoxHook([&](const MessageBoxRequest& box) {
            boxes.push_back(box);
            return IDOK;
        });
        command();
        setMessageBoxHook(previousBox);
        setOpenUrlHook(previousUrl);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].starts_with(L"http")) << "a web page";
        if (browserStarts) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(opened[0]), std::wstring::npos) << "the address";
            EXPECT_EQ(boxes[0].title, title);
        }
    }
}
