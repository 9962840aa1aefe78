// Where the layouts come from: four hand-authored reference levels and the generated rest.
#pragma once

namespace porcamo::levels::detail {

// The 81 codes of a hand-authored level by level number (1, 21, 51, 100), else nullptr.
const int* fixedLayout(int levelNumber);
// The 81 codes of a generated level by level number, else nullptr (for the four above).
const int* generatedLayout(int levelNumber);

}  // namespace porcamo::levels::detail
