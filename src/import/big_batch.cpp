#include "import/big_batch.h"

namespace pinwall {

std::string AddFilesQuestion(size_t count) {
    std::string digits = std::to_string(count), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return "Add " + grouped + (count == 1 ? " file" : " files") + " to the board?";
}

}  // namespace pinwall
