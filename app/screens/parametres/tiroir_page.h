#pragma once
// The cash drawer page: through the printer or on its own serial port.

class HotePeripheriques;
class QWidget;

namespace pagesperipheriques {

QWidget* construireTiroir(HotePeripheriques& hote);

}  // namespace pagesperipheriques
