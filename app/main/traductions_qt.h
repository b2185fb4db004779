#pragma once
// The toolkit's own texts (file and print dialogs, standard buttons, context menus of text fields) in
// French, from the translations installed with Qt.

// Installs the French catalogue of Qt on the application once; false when it cannot be found (the
// toolkit's texts then stay in English, which is logged).
bool installerTraductionsQt();
