#pragma once
// The customer display page: its port and model, pole display or digits only.

class HotePeripheriques;
class QWidget;

namespace pagesperipheriques {

QWidget* construireAfficheur(HotePeripheriques& hote);

}  // namespace pagesperipheriques
