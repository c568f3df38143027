#pragma once

#include <QString>

namespace word {
class Document;
}

// Writes a document as an OpenDocument text package (.odt): the XML streams come from
// libodfgen's text generator, the package is made with libzip ("mimetype" first and stored, as
// the format asks). The file is written beside the target under a temporary name and renamed
// over it only when whole, so a failure leaves the target as it was.
namespace OdtPackage {

// Page geometry the documents use: A4 with the margins of a usual word-processor template.
constexpr double pageWidthPoints = 595.3;
constexpr double pageHeightPoints = 841.9;
constexpr double sideMarginPoints = 85.05;    // 3 cm
constexpr double topBottomMarginPoints = 70.9; // 2.5 cm

// Writes `document` to `path`; on failure returns false and says why in `error` (the target
// untouched, no file left behind).
bool write(const word::Document& document, const QString& path, QString* error = nullptr);

} // namespace OdtPackage
