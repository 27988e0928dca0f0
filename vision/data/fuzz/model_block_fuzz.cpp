// Feeds arbitrary bytes to the match-model reader; an accepted block must write back and read again.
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
    return 0;
}
