#pragma once
// The scale page: the serial scale read on demand, and the weighed-article labels.

class HotePeripheriques;
class QWidget;

namespace pagesperipheriques {

QWidget* construireBalance(HotePeripheriques& hote);

}  // namespace pagesperipheriques
