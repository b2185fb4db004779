#pragma once
// The barcode reader page: the scan behaviour and a zone to try a scan.

class HotePeripheriques;
class QWidget;

namespace pagesperipheriques {

QWidget* construireCodeBarre(HotePeripheriques& hote);

}  // namespace pagesperipheriques
