// Filled in by the piece that owns it.
