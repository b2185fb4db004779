#pragma once
// The receipt printer page: its switch, connection, paper, PDF layout and footer on the left; the
// invoice printer and the print relay on the right.

class HotePeripheriques;
class QWidget;

namespace pagesperipheriques {

QWidget* construireImprimante(HotePeripheriques& hote);

}  // namespace pagesperipheriques
