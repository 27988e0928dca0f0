// The unit that owns the precompiled Qt Widgets headers every widget target of the tree reuses.
