export function AppRoot() {
  return (
    <main className="flex h-screen items-center justify-center bg-app font-sans text-fg">
      <h1 className="text-brand-gradient text-3xl font-semibold">Fenwa</h1>
    </main>
  );
}
