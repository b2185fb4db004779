#pragma once
// The payment terminal page: the manual confirmation, the driven link and the search for the terminal.

class HotePeripheriques;
class QWidget;

namespace pagesperipheriques {

QWidget* construireTpe(HotePeripheriques& hote);

}  // namespace pagesperipheriques
