// SDL2 back-end.
