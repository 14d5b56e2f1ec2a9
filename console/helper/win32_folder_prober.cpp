#include "helper/win32_folder_prober.h"

#include <algorithm>

#include "helper/folder_query_protocol.h"
#include "helper/win32_helper_conversation.h"

FolderAnswers Win32FolderProber::Ask(const std::vector<std::u16string>& paths, const Deadline& deadline) {
    FolderAnswers asked{std::vector<std::optional<AttributeQuery>>(paths.size())};
    if (paths.empty()) return asked;
    const HelperReply reply =
        AskHelper(EncodeFolderRequest(paths), paths.size() * kFolderAnswerBytes, deadline, Allowance::None);
    asked.notAsked = reply.notStarted;
    FolderAnswerBytes record{};
    for (std::size_t at = 0; at + record.size() <= reply.answer.size(); at += record.size()) {
        std::copy_n(reply.answer.begin() + static_cast<std::ptrdiff_t>(at), record.size(), record.begin());
        const FolderAnswer answer = DecodeFolderAnswer(record);
        if (answer.index == kNoHelperPlaceIndex) {
            asked.noHelperPlace = true;
            break;
        }
        // A helper that says something that is no answer is not heard further.
        if (answer.index >= paths.size()) break;
        asked.answers[answer.index] = answer.query;
    }
    return asked;
}
