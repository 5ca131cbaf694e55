// Text layer.
