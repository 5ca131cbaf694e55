// Process start and end.
