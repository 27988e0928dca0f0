// Feeds arbitrary bytes to the match-model reader; an accepted block must write back, read again, and write the same
// block once more.
#include "visiondata/match_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LyxMatchModel model;
    if (!model.SetData(data, size))
        return 0;
    std::vector<unsigned char> block(model.GetLenth());
    if (model.GetData(block.data(), block.size()) != block.size())
        std::abort();
    LyxMatchModel again;
    if (!again.SetData(block.data(), block.size()) || again.ModelType() != model.ModelType())
        std::abort();
    // What was read back writes the same block: nothing of the model changed on its way.
    std::vector<unsigned char> twice(again.GetLenth());
    if (again.GetData(twice.data(), twice.size()) != twice.size() || twice != block)
        std::abort();
    return 0;
}
