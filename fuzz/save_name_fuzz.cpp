// The name a shot is saved under, for any name the save dialog may hand back: it ends in
// ".jpg", keeps the chosen name in front, and adds ".jpg" exactly when the name does not
// already end in those four bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "output/save.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string chosen(reinterpret_cast<const char*>(data), size);
    const std::string saved = jpeg_file_name(chosen);
    const bool ends_in_jpg = size >= 4 && chosen.compare(size - 4, 4, ".jpg") == 0;
    const std::string expected = ends_in_jpg ? chosen : chosen + ".jpg";
    if (saved != expected) {
        std::fprintf(stderr, "save_name_fuzz: \"%s\" saved as \"%s\"\n", chosen.c_str(),
                     saved.c_str());
        std::abort();
    }
    return 0;
}
