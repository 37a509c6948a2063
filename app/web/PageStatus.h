// How the race in the page stands, for the page's own script and the browser test: a JSON text
// read through the exported gr_status() (Module.ccall('gr_status', 'string')).
#pragma once

namespace engine {
class Engine;
}

/// Notes when the race starts (the first frame the player's input is live after the menu).
void WatchStart(engine::Engine& engine);
