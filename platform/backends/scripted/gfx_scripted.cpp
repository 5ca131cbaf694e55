// Scripted back-end.
