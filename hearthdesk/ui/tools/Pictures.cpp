// Every picture of the sample configuration, job by job.

#include "hearthdesk/ui/tools/Assets.h"

namespace hearthdesk::assets {

std::vector<NamedPicture> DrawPictures() {
    std::vector<NamedPicture> pictures;
    for (auto job : {DrawWindowPictures, DrawTabIcons, DrawTaskIcons}) {
        for (NamedPicture& picture : job()) {
            pictures.push_back(std::move(picture));
        }
    }
    return pictures;
}

}  // namespace hearthdesk::assets
