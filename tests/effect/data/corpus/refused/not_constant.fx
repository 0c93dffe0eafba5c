// An initial value calling what no constant can call.
float Grain = 0.5 * noise(2.0);
