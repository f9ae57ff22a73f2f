const root = document.getElementById("root");
root.textContent = "Quorvel Docs";
