#pragma once

namespace tolvane {
class AppEngine;
}

// Runs the start-up and builds the root inside the engine's view; 0 when the root exists.
int demarrer(tolvane::AppEngine* engine);
